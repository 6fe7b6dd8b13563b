// Feeds arbitrary script bytes, whole and cut short, to the IBM DB2 parser
// through the extractor's and the executor's entries, and the stored texts of
// what it read to the live reader's entry: no crash, stall or exception,
// trimmed statements, and messages with a place.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "qorDB2Parser.h"
#include "qorCompObj.h"
#include "qorUtils.h"

namespace {

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

void ParseOnce(std::uint8_t flags, std::string_view bytes) {
  using namespace qor;
  TObjs model;
  model.SetDatabaseType(TDatabaseType::dbDB2);
  TDB2Parser p;
  p.SetScriptFileName("fuzz.sql");
  std::size_t announced = 0;
  p.OnErrorMessage = [&](TObject*, const std::string&) { ++announced; };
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
  for (const auto& m : p.MsgManager()->Messages()) {
    Require(m->FileName == "fuzz.sql");
    Require(m->PosY >= 1 && m->PosX >= 1);
  }
  Require(announced == (p.MsgManager()->IsErr() ? 1u : 0u));
  // The live reader's entry on the texts the script defined.
  if (flags & 0x20) {
    for (const auto* list : {&model.Viw, &model.Trg})
      for (const auto& e : *list) {
        e.Obj->Text = (list == &model.Viw ? "CREATE VIEW V AS " : "CREATE TRIGGER T AFTER INSERT ON T FOR EACH ROW ") +
                      e.Obj->Body();
        p.ParseObjText(e.Obj.get());
      }
  }
  p.Link_Depend();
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
