// Feeds arbitrary script bytes, whole and cut short, to the InterBase/Firebird
// parser under every server version and dialect: no crash, stall or exception.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ParserFuzzHarness.h"
#include "model/kinds/qorComp_Ctr.h"
#include "model/kinds/qorComp_Dmn.h"
#include "model/kinds/qorComp_Idx.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Rol.h"
#include "model/kinds/qorComp_Trg.h"
#include "model/kinds/qorComp_Viw.h"
#include "parsers/ib/qorIBExParser.h"

namespace {

using fuzz::Require;

// What the routine, trigger, grant and linking readers promise about the model.
void CheckModel(const qor::TObjs& aModel) {
  using namespace qor;
  for (const auto& e : aModel.Prc) {
    auto* prc = dynamic_cast<TPrcData*>(e.Obj.get());
    Require(prc != nullptr);
    for (const auto* list : {&prc->Params, &prc->Returns})
      for (const auto& f : *list) Require(f.Obj->OwnObj.get() == prc && f.Obj->ObjType() == TDbObject::dboParam);
  }
  for (const auto& e : aModel.Trg) {
    auto* trg = dynamic_cast<TTrgData*>(e.Obj.get());
    Require(trg != nullptr);
    if (trg->OwnObj()) Require(trg->OwnObj()->ObjName() == trg->OwnName());
  }
  for (const auto& e : aModel.Gnt) {
    auto* gnt = dynamic_cast<TGntData*>(e.Obj.get());
    Require(gnt != nullptr && gnt->CmpGrantType != TCmpObjType::coGrant);
  }
  // No index is left beside a key of its name, table and columns.
  for (const auto& i : aModel.Idx) {
    auto* idx = dynamic_cast<TIdxData*>(i.Obj.get());
    for (const auto& c : aModel.Ctr) {
      auto* ctr = dynamic_cast<TCtrData*>(c.Obj.get());
      if (!idx || !ctr) continue;
      const TConstraintType type = ctr->ctType();
      if ((type != TConstraintType::ctPKey && type != TConstraintType::ctUnique && type != TConstraintType::ctFKey) ||
          ctr->ObjName() != idx->ObjName() ||
          ctr->TblName() != idx->TblName || ctr->Flds.Count() != idx->Flds.Count())
        continue;
      bool same = true;
      for (int k = 0; k < idx->Flds.Count(); ++k) same = same && idx->Flds.Names(k) == ctr->Flds.Names(k);
      Require(!same);
    }
  }
}

void ParseOnce(std::uint8_t flags, std::string_view bytes) {
  using namespace qor;
  fuzz::TParserFuzz<TIbExParser> run(TDatabaseType::dbInterBase);
  TObjs& model = run.Model;
  TIbExParser& p = run.Parser;
  model.IBServerOptions().SQLServerVersion = static_cast<TIBSQLServerVersionType>((flags & 0x0F) % 14);
  model.IBServerOptions().SQLDialect = (flags & 0x10) ? 3 : 1;
  model.IBServerOptions().IBCompareOptions().IgnoreIBEObjects = (flags & 0x80) != 0;
  run.CheckLoggedLines();
  run.Parse(flags, bytes);
  Require(p.ParseCtxSize() == 0);
  Require(p.TableName.empty());

  // The stored texts of what the script defined are read again, as the
  // extractors do after the script.
  if (flags & 0x20) {
    for (const auto& e : model.Dmn) p.ParseObjBody(e.Obj.get());
    for (const auto& e : model.Viw) p.ParseObjBody(e.Obj.get());
    for (const auto& e : model.Prc) p.ParseObjBody(e.Obj.get());
    for (const auto& e : model.Trg) p.ParseObjBody(e.Obj.get());
    for (const auto& e : model.Ctr)
      if (auto* c = dynamic_cast<TCtrData*>(e.Obj.get()); c && c->ctType() == TConstraintType::ctCheck)
        p.ParseObjBody(c);
    Require(p.ParsedObj == nullptr);
  }
  p.Link_Depend();
  CheckModel(model);
  // Linking twice finds nothing more to do.
  const int indexes = model.Idx.Count();
  run.CheckRelinkAddsNothing({&model.Prc, &model.Trg, &model.Viw, &model.Gnt, &model.Idx, &model.Ctr, &model.Dmn});
  Require(model.Idx.Count() == indexes);

  run.CheckMessages();
  Require(p.ParseCtxSize() == 0);
}

}  // namespace

// First byte: server version, dialect, entry and options; the rest is the
// script.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz::FeedWholeAndCut(data, size, ParseOnce);
}
