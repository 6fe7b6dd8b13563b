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
#include "qorComp_Viw.h"
#include "qorIBExParser.h"
#include "qorMsg.h"
#include "qorUtils.h"

namespace {

void Require(bool condition) {
  if (!condition) __builtin_trap();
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
    for (const auto& e : model.Ctr)
      if (auto* c = dynamic_cast<TCtrData*>(e.Obj.get()); c && c->ctType() == TConstraintType::ctCheck)
        p.ParseObjBody(c);
    Require(p.ParsedObj == nullptr);
  }
  p.Link_Depend();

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
