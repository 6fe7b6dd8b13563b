// Feeds arbitrary script bytes, whole and cut short, to the MS SQL Server
// parser with either case rule, server version and QUOTED_IDENTIFIER, as an
// executor's script pass and as the extractor's file pass: no crash, stall or
// exception, reported statements trimmed, messages with a place, and only
// the first error announced.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "qorCompObj.h"
#include "qorMSSQLParser.h"
#include "qorUtils.h"

namespace {

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

void ParseOnce(std::uint8_t flags, std::string_view bytes) {
  using namespace qor;
  TObjs model;
  model.SetDatabaseType(TDatabaseType::dbMSSQL);
  model.MSSQLServerOptions().MSSQLCompareOptions().CaseSensitiveIdentifiers = (flags & 0x01) != 0;
  model.MSSQLServerOptions().SQLServerVersion = static_cast<TMSSQLServerVersionType>((flags >> 1) % 8);
  TMSSQLParser p;
  p.SetScriptFileName("fuzz.sql");
  p.SetQuotedIdent((flags & 0x10) != 0);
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
  p.Link_Depend();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // First byte: case rule, server version, QUOTED_IDENTIFIER and entry; the
  // rest is the script, parsed whole and then cut short.
  const std::uint8_t flags = data[0];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  ParseOnce(flags, bytes);
  const std::size_t cut = (static_cast<std::size_t>(flags) * 131 + bytes.size()) % bytes.size();
  ParseOnce(flags, bytes.substr(0, cut));
  return 0;
}
