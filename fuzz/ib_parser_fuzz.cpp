// Feeds arbitrary script bytes, whole and cut short, to the InterBase/Firebird
// parser under every server version and dialect: no crash, stall or exception.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "qorCompObj.h"
#include "qorComp_Ctr.h"
#include "qorComp_Dmn.h"
#include "qorComp_Idx.h"
#include "qorComp_Prc.h"
#include "qorComp_Rol.h"
#include "qorComp_Trg.h"
#include "qorComp_Viw.h"
#include "qorIBExParser.h"
#include "qorMsg.h"
#include "qorUtils.h"

namespace {

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

std::size_t LinkCount(const qor::TObjs& aModel) {
  std::size_t n = 0;
  for (const auto* list : {&aModel.Prc, &aModel.Trg, &aModel.Viw, &aModel.Gnt, &aModel.Idx, &aModel.Ctr, &aModel.Dmn})
    for (const auto& e : *list) n += static_cast<std::size_t>(e.Obj->UseOf().Count() + e.Obj->UseIn().Count());
  return n;
}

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
  TObjs model;
  model.SetDatabaseType(TDatabaseType::dbInterBase);
  model.IBServerOptions().SQLServerVersion = static_cast<TIBSQLServerVersionType>((flags & 0x0F) % 14);
  model.IBServerOptions().SQLDialect = (flags & 0x10) ? 3 : 1;
  model.IBServerOptions().IBCompareOptions().IgnoreIBEObjects = (flags & 0x80) != 0;
  TIbExParser p;
  p.SetScriptFileName("fuzz.sql");
  std::size_t announced = 0;
  p.OnErrorMessage = [&](TObject*, const std::string&) { ++announced; };
  p.OnLogNextLine = [](TObject*, const std::string& s) { Require(IsValidUtf8(s)); };
  p.OnAddStatement = [&](TObject*, const std::string& aText, TStatType, const std::string&, TDbObject,
                         TDbOperation, const std::string&, TObject*& Statement) {
    Require(aText == Trim(aText));
    Statement = nullptr;
  };
  if (flags & 0x40) {
    p.ParseScript(SplitLines(bytes), &model);
  } else {
    p.LoadScriptBytes(bytes);
    p.SetObjs(&model);
    p.ParseText();
  }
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
  const std::size_t links = LinkCount(model);
  p.Link_Depend();
  Require(model.Idx.Count() == indexes);
  Require(LinkCount(model) == links);

  for (const auto& m : p.MsgManager()->Messages()) {
    Require(m->FileName == "fuzz.sql");
    Require(m->PosY >= 1 && m->PosX >= 1);
  }
  Require(announced == (p.MsgManager()->IsErr() ? 1u : 0u));
  Require(p.ParseCtxSize() == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // First byte: server version, dialect, entry and options; the rest is the
  // script, parsed whole and then cut short.
  const std::uint8_t flags = data[0];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  ParseOnce(flags, bytes);
  const std::size_t cut = (static_cast<std::size_t>(flags) * 131 + bytes.size()) % bytes.size();
  ParseOnce(flags, bytes.substr(0, cut));
  return 0;
}
