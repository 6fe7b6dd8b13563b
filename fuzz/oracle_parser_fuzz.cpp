// Feeds arbitrary script bytes, whole and cut short, to the Oracle parser:
// no crash, stall or exception, every message placed in the file, every
// SELECT scope closed, the stored texts of views and packages read again,
// and linking twice adds nothing.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "qorCompObj.h"
#include "qorComp_Pkg.h"
#include "qorComp_Viw.h"
#include "qorMsg.h"
#include "qorOracleParser.h"
#include "qorUtils.h"

namespace {

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

std::size_t LinkCount(const qor::TObjs& aModel) {
  std::size_t n = 0;
  for (const auto* list : {&aModel.Tbl, &aModel.Viw, &aModel.Idx, &aModel.Ctr, &aModel.Dmn})
    for (const auto& e : *list) n += static_cast<std::size_t>(e.Obj->UseOf().Count() + e.Obj->UseIn().Count());
  return n;
}

void ParseOnce(std::uint8_t flags, std::string_view bytes) {
  using namespace qor;
  TObjs model;
  model.SetDatabaseType(TDatabaseType::dbOracle);
  TOracleParser p;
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
  for (const auto& m : p.MsgManager()->Messages()) {
    Require(m->FileName == "fuzz.sql");
    Require(m->PosY >= 1 && m->PosX >= 1);
  }
  Require(announced == (p.MsgManager()->IsErr() ? 1u : 0u));

  // The stored texts of the views are read again, as a live extractor does.
  p.SetScriptFileName("");
  if (flags & 0x20) {
    for (const auto& e : model.Viw) {
      e.Obj->SetSourceDefinition("CREATE OR REPLACE VIEW " + e.Obj->ObjName() + " AS " + e.Obj->Body());
      p.ParseObjText(e.Obj.get());
    }
    for (const auto& e : model.Pkg) {
      const auto* pkg = static_cast<const TPkgData*>(e.Obj.get());
      e.Obj->SetSourceDefinition("CREATE OR REPLACE PACKAGE " + pkg->ObjName() + " " + pkg->HeaderBody +
                                 "\r\nCREATE OR REPLACE PACKAGE BODY " + pkg->ObjName() + " " + pkg->Body());
      p.ParseObjText(e.Obj.get());
    }
  }
  Require(p.ParsedObj == nullptr);
  Require(p.ParseCtxSize() == 0);
  p.Link_Depend();
  const std::size_t links = LinkCount(model);
  p.Link_Depend();
  Require(LinkCount(model) == links);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // First byte: entry and options; the rest is the script, parsed whole and
  // then cut short.
  const std::uint8_t flags = data[0];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  ParseOnce(flags, bytes);
  const std::size_t cut = (static_cast<std::size_t>(flags) * 131 + bytes.size()) % bytes.size();
  ParseOnce(flags, bytes.substr(0, cut));
  return 0;
}
