// Sybase ASE parser: the stored texts a live database keeps of rules,
// defaults, views, routines and triggers read back into the objects the
// catalog made, an index's column text split, a check's condition taken out
// of its stored text, and the messages of a text the grammar refuses.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/kinds/qorComp_Ctr.h"
#include "model/kinds/qorComp_Def.h"
#include "model/kinds/qorComp_Idx.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Rul.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/kinds/qorComp_Trg.h"
#include "model/kinds/qorComp_Viw.h"
#include "model/objects/qorCompObj.h"
#include "parsers/DialectParserFixture.h"
#include "parsers/ase/qorASEParser.h"

namespace qor {
namespace {

// Runs the parser on one object at a time: each test files or builds an object as a catalog reader
// would, calls ParseObjText and looks at what the object holds afterwards.
class ASEObjTextTest : public DialectParserFixture<TASEParser, TDatabaseType::dbSybaseASE> {
 protected:
  void SetUp() override {
    DialectParserFixture::SetUp();
    // ParseObjText is given only the object, so the parser must be tied to the model before the
    // first call; Parse, which one test also uses, comes after this too.
    parser.SetObjs(&model);
  }
  // An object of the catalog, filed as the live extractor files it, then its text read.
  template <class T>
  T* Read(const std::string& aName, const std::string& aText) {
    auto obj = std::make_unique<T>(&model);
    obj->SetObjName(aName);
    obj->SetText(aText);
    // AddObj takes the object over and obj is empty from here on, so the parse and the caller both
    // work through the returned pointer.
    T* filed = model.AddObj(std::move(obj));
    parser.ParseObjText(filed);
    return filed;
  }
  // Counts eight collections of the model, so a parse that filed a second object beside the
  // catalog's one would show in the sum.
  int Objects() const {
    return model.Rul.Count() + model.Def.Count() + model.Viw.Count() + model.Prc.Count() + model.Trg.Count() +
           model.Tbl.Count() + model.Idx.Count() + model.Ctr.Count();
  }
};

TEST_F(ASEObjTextTest, StoredTextsFillTheCatalogsObjects) {
  TRulData* rule = Read<TRulData>("r_positive", "create rule r_positive\r\nas @value > 0");
  TDefData* def = Read<TDefData>("d_zero", "create default d_zero as 0");
  TViwData* view = Read<TViwData>("v_big", "create view v_big (id, total)\r\nas\r\nselect id, qty * price\r\n"
                                           "from orders\r\nwhere qty > 10");
  // The text names the routine as it was created; the catalog's later name stays.
  TPrcData* proc = Read<TPrcData>("p_renamed", "create procedure p_orders @cust int, @since datetime = null\r\n"
                                               "as\r\nselect * from orders where cust_id = @cust");
  // Built by hand because Read parses at once and leaves no moment to set Func before the text is
  // read.
  auto fn = std::make_unique<TPrcData>(&model);
  fn->SetObjName("f_twice");
  fn->Func = true;
  fn->SetText("create function f_twice (@v int) returns int\r\nas\r\nbegin\r\nreturn @v * 2\r\nend");
  TPrcData* func = model.AddObj(std::move(fn));
  parser.ParseObjText(func);
  TTrgData* trg = Read<TTrgData>("t_orders_ins", "create trigger t_orders_ins on dbo.orders for insert, update\r\n"
                                                 "as\r\nupdate orders set qty = 1 where qty is null");
  // The streamed part is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  // One rule, one default, one view, two routines and one trigger make six; the trigger's table
  // orders is named in its text but not created.
  EXPECT_EQ(Objects(), 6);

  EXPECT_EQ(rule->ObjName(), "r_positive");
  EXPECT_EQ(rule->RuleExpr, "@value > 0");
  EXPECT_EQ(def->DefExpr, "0");
  EXPECT_EQ(view->ObjName(), "v_big");
  // Column names come out in upper case, while the body below keeps the letters and line ends of
  // the text.
  EXPECT_EQ(Names(view->Flds), (std::vector<std::string>{"ID", "TOTAL"}));
  EXPECT_EQ(view->Body(), "select id, qty * price\r\nfrom orders\r\nwhere qty > 10");
  EXPECT_EQ(proc->ObjName(), "p_renamed");
  EXPECT_FALSE(proc->Func);
  // A routine's body starts with its AS, unlike the view's body above and the trigger's below,
  // which start after it.
  EXPECT_EQ(proc->Body(), "as\r\nselect * from orders where cust_id = @cust");
  EXPECT_EQ(proc->Params.Count(), 2);
  EXPECT_TRUE(func->Func);
  EXPECT_EQ(func->Body(), "as\r\nbegin\r\nreturn @v * 2\r\nend");
  EXPECT_EQ(trg->ObjName(), "t_orders_ins");
  // The owner dbo is dropped and the table's name is put in upper case.
  EXPECT_EQ(trg->OwnName(), "ORDERS");
  EXPECT_TRUE(trg->InsUpdDel.Contains(TInsUpdDelType::iudInsert));
  EXPECT_TRUE(trg->InsUpdDel.Contains(TInsUpdDelType::iudUpdate));
  EXPECT_FALSE(trg->InsUpdDel.Contains(TInsUpdDelType::iudDelete));
  EXPECT_EQ(trg->Body(), "update orders set qty = 1 where qty is null");
}

TEST_F(ASEObjTextTest, AnObjectWithoutTextIsLeftAlone) {
  TPrcData* proc = Read<TPrcData>("p_empty", "");
  EXPECT_EQ(proc->Body(), "");
  EXPECT_TRUE(Errors().empty());
}

TEST_F(ASEObjTextTest, ErrorsNameTheObjectTheyAreIn) {
  struct Case {
    std::string Kind, Text, Prefix;
  };
  // A procedure or view message starts with the kind and the name, a rule message with the name
  // alone.
  const Case cases[] = {
      {"procedure", "create procedure p_bad as select from where", "Procedure p_bad: "},
      {"view", "create view v_bad as select , from t", "View v_bad: "},
      {"rule", "create rule r_bad as @v >", "r_bad: "},
  };
  for (const Case& c : cases) {
    // Messages pile up in the manager, and without this front() would still be the first case's
    // message.
    parser.MsgManager()->Clear();
    if (c.Kind == "procedure") Read<TPrcData>("p_bad", c.Text);
    if (c.Kind == "view") Read<TViwData>("v_bad", c.Text);
    if (c.Kind == "rule") Read<TRulData>("r_bad", c.Text);
    const std::vector<std::string> errors = Errors();
    ASSERT_FALSE(errors.empty()) << c.Text;
    EXPECT_TRUE(errors.front().starts_with(c.Prefix)) << errors.front();
  }
}

TEST_F(ASEObjTextTest, IndexColumnTextsAreSplitAndNamedColumnsKeepTheirOrder) {
  struct Case {
    std::vector<std::pair<std::string, int>> Columns;  // as the reader filed them: name and sort
    std::vector<std::pair<std::string, int>> Expected;
  };
  // In the first case one filed entry holds the text of the whole key, and "CUST_ID, QTY DESC"
  // becomes CUST_ID with 0 and QTY with 2, the number that DESC gives.
  const Case cases[] = {
      {{{"CUST_ID, QTY DESC", 0}}, {{"CUST_ID", 0}, {"QTY", 2}}},
      // A single column the catalog named keeps the order read with it.
      {{{"PRICE", 2}}, {{"PRICE", 2}}},
      {{{"A", 0}, {"B", 2}}, {{"A", 0}, {"B", 2}}},
  };
  int n = 0;
  for (const Case& c : cases) {
    auto idx = std::make_unique<TIdxData>(&model);
    // The indexes of all cases go into one model, so the counter gives them the names ix1, ix2 and
    // ix3.
    idx->SetObjName("ix" + std::to_string(++n));
    idx->TblName = "ORDERS";
    for (const auto& [name, sort] : c.Columns) {
      auto fld = std::make_unique<TFldData>(&model, nullptr);
      fld->SetObjName(name);
      fld->IndexSortType = sort;
      idx->Flds.Add(name, std::move(fld));
    }
    TIdxData* filed = model.AddObj(std::move(idx));
    parser.ParseObjText(filed);
    std::vector<std::pair<std::string, int>> got;
    // A column without an object is in the order unsaid (ascending).
    for (const auto& e : filed->Flds) got.emplace_back(e.Name, e.Obj ? static_cast<int>(e.Obj->IndexSortType) : 0);
    EXPECT_EQ(got, c.Expected) << c.Columns.front().first;
  }
  EXPECT_TRUE(Errors().empty());
}

TEST_F(ASEObjTextTest, ACheckGetsTheConditionAScriptsCheckGets) {
  Parse("create table t (price int, qty int, constraint ck_price check (price > 0 and qty < 100))\r\ngo\r\n");
  const TCtrData* scripted = nullptr;
  for (const auto& e : model.Ctr)
    if (e.Obj->ctType() == TConstraintType::ctCheck) scripted = e.Obj;
  // Stops the test here if the script made no check, since scripted is dereferenced in the loop.
  ASSERT_NE(scripted, nullptr);
  parser.SetScriptFileName("");
  // The three forms are a plain name, a name with its owner and no name at all; the same condition
  // must come out of each.
  for (const std::string text : {"CONSTRAINT ck_price CHECK (price > 0 and qty < 100)",
                                 "constraint dbo.ck_price check (price > 0 and qty < 100)",
                                 "check (price > 0 and qty < 100)"}) {
    // This constraint is a local that is not filed in the model, so scripted stays the model's own
    // object to compare with.
    TCtrData ctr(&model);
    ctr.SetctType(TConstraintType::ctCheck);
    ctr.SetObjName("ck_price");
    ctr.SetText(text);
    parser.ParseObjText(&ctr);
    EXPECT_EQ(ctr.Body(), scripted->Body()) << text;
  }
  EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(ASEObjTextTest, ADefaultConstraintLosesOneOuterPairOfParentheses) {
  struct Case {
    std::string Body, Expected;
  };
  // A pair is taken off only where another lies directly inside it: "((getdate()))" loses one,
  // "(1)" has a single pair and stays, and "(())" ends as "()".
  const Case cases[] = {{"((getdate()))", "(getdate())"}, {"(1)", "(1)"}, {"(())", "()"}};
  for (const Case& c : cases) {
    TCtrData ctr(&model);
    ctr.SetctType(TConstraintType::ctDefault);
    // A default's expression is read from the body, not from the stored text that the check test
    // sets.
    ctr.SetBody(c.Body);
    parser.ParseObjText(&ctr);
    EXPECT_EQ(ctr.Body(), c.Expected) << c.Body;
  }
}

}  // namespace
}  // namespace qor
