// Feeds arbitrary script bytes, whole and cut short, to the Sybase ASA parser
// through the extractor's and the executor's entries, and the stored texts of
// what it read to the live reader's entry: no crash, stall or exception,
// trimmed statements, and messages with a place.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ParserFuzzHarness.h"
#include "parsers/asa/qorASAParser.h"

namespace {

void ParseOnce(std::uint8_t flags, std::string_view bytes) {
  using namespace qor;
  fuzz::TParserFuzz<TASAParser> run(TDatabaseType::dbSybaseASA);
  TObjs& model = run.Model;
  run.Parse(flags, bytes);
  run.CheckMessages();
  // The live reader's entry on the texts the script defined.
  if (flags & 0x20) {
    for (const auto* list : qor::TCustomObjs::TObjLists{&model.Viw, &model.Prc, &model.Trg})
      for (const auto& e : *list) {
        e.Obj->SetText("CREATE " + std::string(list == &model.Viw ? "VIEW v AS " : "") + e.Obj->Body());
        run.Parser.ParseObjText(e.Obj.get());
      }
  }
  run.Parser.Link_Depend();
}

}  // namespace

// First byte: entry and options; the rest is the script.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz::FeedWholeAndCut(data, size, ParseOnce);
}
