// Feeds arbitrary text to the InterBase/Firebird body reader as the stored text
// of every kind of object and inside a script: no crash, stall or lost scope.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "ParserFuzzHarness.h"
#include "model/kinds/qorComp_Ctr.h"
#include "model/kinds/qorComp_Dmn.h"
#include "model/kinds/qorComp_Exc.h"
#include "model/kinds/qorComp_Fnc.h"
#include "model/kinds/qorComp_Gnr.h"
#include "model/kinds/qorComp_Idx.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/kinds/qorComp_Trg.h"
#include "model/kinds/qorComp_Viw.h"
#include "parsers/ib/qorIBExParser.h"

namespace {

using namespace qor;
using fuzz::Require;

// Objects for the names of the text to find: tables with columns, a view, a
// sequence, an exception, an index, a routine and an external function.
void FillModel(TObjs& model) {
  for (const char* name : {"T", "ITEMS"}) {
    auto tbl = std::make_unique<TTblData>(&model);
    tbl->SetObjName(name);
    for (const char* col : {"ID", "A", "QTY"}) {
      auto fld = std::make_unique<TFldData>(&model, tbl.get());
      fld->SetObjName(col);
      fld->OwnName = name;
      tbl->Flds.Add(col, std::move(fld));
    }
    model.AddObj(std::move(tbl));
  }
  auto viw = std::make_unique<TViwData>(&model);
  viw->SetObjName("V0");
  viw->Flds.Add("A", std::make_unique<TFldData>(&model, viw.get()));
  model.AddObj(std::move(viw));
  auto gnr = std::make_unique<TGnrData>(&model, nullptr);
  gnr->SetObjName("G");
  model.AddObj(std::move(gnr));
  auto exc = std::make_unique<TExcData>(&model);
  exc->SetObjName("E");
  model.AddObj(std::move(exc));
  auto idx = std::make_unique<TIdxData>(&model);
  idx->SetObjName("IX");
  idx->TblName = "T";
  model.AddObj(std::move(idx));
  auto prc = std::make_unique<TPrcData>(&model);
  prc->SetObjName("P1");
  prc->Params.Add("X", std::make_unique<TFldData>(&model, prc.get()));
  model.AddObj(std::move(prc));
  auto udf = std::make_unique<TUdfData>(&model);
  udf->SetObjName("F");
  model.AddObj(std::move(udf));
}

// The object of the model whose stored text is the input, by kind.
TDbObj* StoredObject(TObjs& model, int aKind, const std::string& aText) {
  switch (aKind) {
    case 0: {
      auto prc = std::make_unique<TPrcData>(&model);
      prc->SetObjName("P");
      prc->SetBody(aText);
      return model.AddObj(std::move(prc));
    }
    case 1: {
      auto trg = std::make_unique<TTrgData>(&model);
      trg->SetObjName("TR");
      trg->SetOwnName("T");
      trg->SetBody(aText);
      return model.AddObj(std::move(trg));
    }
    case 2: {
      auto viw = std::make_unique<TViwData>(&model);
      viw->SetObjName("V");
      viw->SetBody(aText);
      return model.AddObj(std::move(viw));
    }
    case 3: {
      auto ctr = std::make_unique<TCtrData>(&model);
      ctr->SetObjName("CHK");
      ctr->SetctType(TConstraintType::ctCheck);
      ctr->SetTblName("ITEMS");
      ctr->SetBody(aText);
      return model.AddObj(std::move(ctr));
    }
    case 4: {
      TTblData* items = model.GetTable("ITEMS");
      auto fld = std::make_unique<TFldData>(&model, items);
      fld->SetObjName("TOTAL");
      fld->OwnName = "ITEMS";
      fld->SetBody(aText);
      TFldData* result = fld.get();
      items->Flds.Add("TOTAL", std::move(fld));
      return result;
    }
    case 5: {
      auto idx = std::make_unique<TIdxData>(&model);
      idx->SetObjName("IX_E");
      idx->TblName = "T";
      idx->SetBody(aText);
      return model.AddObj(std::move(idx));
    }
    default: {
      auto dmn = std::make_unique<TDmnData>(&model);
      dmn->SetObjName("D");
      dmn->fData->SetCheckDef(aText);
      dmn->fData->SetDefValue(aText);
      return model.AddObj(std::move(dmn));
    }
  }
}

void ParseOnce(std::uint8_t flags, std::string_view bytes) {
  // A stored text is read under no file name; only the script is.
  fuzz::TParserFuzz<TIbExParser> run(TDatabaseType::dbInterBase, "");
  TObjs& model = run.Model;
  TIbExParser& p = run.Parser;
  model.IBServerOptions().SQLServerVersion = static_cast<TIBSQLServerVersionType>((flags & 0x0F) % 14);
  model.IBServerOptions().SQLDialect = (flags & 0x10) ? 3 : 1;
  FillModel(model);
  p.SetObjs(&model);
  const std::string text(bytes);
  const int kind = (flags >> 5) & 0x07;
  if (kind == 7) {
    // Inside a script: a view of the text, then a table whose check, computed
    // column and default hold it; the statement after each must still be read.
    p.SetScriptFileName(fuzz::kFileName);
    p.ParseScript({"CREATE VIEW VF AS " + text + ";", "CREATE TABLE T9 (A INTEGER, B COMPUTED BY (" + text + "),",
                   "  C INTEGER DEFAULT (" + text + ") CHECK (" + text + "));", "CREATE TABLE T10 (A INTEGER);"},
                  &model);
    for (const auto& m : p.MsgManager()->Messages()) {
      Require(m->FileName == fuzz::kFileName);
      Require(m->Obj == nullptr);
    }
  } else {
    TDbObj* obj = StoredObject(model, kind, text);
    Require(obj != nullptr);
    p.SetTermStr("!!");
    p.ParseObjBody(obj);
    Require(p.TermStr() == "!!");
    for (const auto& m : p.MsgManager()->Messages()) {
      Require(m->FileName.empty());
      Require(m->Obj == obj);
      Require(m->PosY >= 1 && m->PosX >= 1);
    }
  }
  Require(p.ParsedObj == nullptr);
  Require(p.LocalVariables.empty());
  Require(p.ParseCtxSize() == 0);
  run.CheckAnnounced();
  p.Link_Depend();
}

}  // namespace

// First byte: server version, dialect and the kind of object; the rest is
// the text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz::FeedWholeAndCut(data, size, ParseOnce);
}
