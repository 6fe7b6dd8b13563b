// Feeds arbitrary script bytes, whole and cut short, to the MySQL parser with
// either case rule and server version, and the stored texts of what it read
// to the live reader's entry: no crash, stall or exception, messages with a
// place, and no trigger left pointing at a dropped table.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ParserFuzzHarness.h"
#include "model/kinds/qorComp_Prc.h"
#include "model/kinds/qorComp_Trg.h"
#include "model/kinds/qorComp_Viw.h"
#include "parsers/mysql/qorMySQLParser.h"

namespace {

using fuzz::Require;

void ParseOnce(std::uint8_t flags, std::string_view bytes) {
  using namespace qor;
  fuzz::TParserFuzz<TMySQLParser> run(TDatabaseType::dbMySQL);
  TObjs& model = run.Model;
  model.MySQLServerOptions().MySQLCompareOptions().CaseSensitiveIdentifiers = (flags & 0x01) != 0;
  model.MySQLServerOptions().SQLServerVersion = static_cast<TMySQLServerVersionType>((flags >> 1) % 3);
  run.Parse(flags, bytes);
  for (const auto& e : model.Trg) {
    auto* trg = dynamic_cast<TTrgData*>(e.Obj.get());
    Require(trg != nullptr);
    if (trg->OwnObj()) Require(model.Tbl.IndexOfObject(trg->OwnObj()) >= 0 || model.Viw.IndexOfObject(trg->OwnObj()) >= 0);
  }
  run.CheckMessages();

  // The live reader's entry on the texts the script defined.
  if (flags & 0x20) {
    for (const auto* list : qor::TCustomObjs::TObjLists{&model.Viw, &model.Prc, &model.Trg})
      for (const auto& e : *list) {
        e.Obj->SetText(e.Obj->Body());
        // An object without a text is left alone, terminator and all.
        if (e.Obj->Text().empty()) continue;
        run.Parser.ParseObjTxt(e.Obj.get());
        Require(run.Parser.TermStr().empty());
      }
  }
  run.Parser.Link_Depend();
}

}  // namespace

// First byte: case rule, server version, entry and options; the rest is the
// script.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz::FeedWholeAndCut(data, size, ParseOnce);
}
