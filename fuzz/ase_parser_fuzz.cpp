// Feeds arbitrary script bytes, whole and cut short, to the Sybase ASE
// parser with either case rule and QUOTED_IDENTIFIER, as an executor's
// script pass and as the extractor's file pass: no crash, stall or
// exception, reported statements trimmed, messages with a place, and only
// the first error announced.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ParserFuzzHarness.h"
#include "parsers/ase/qorASEParser.h"

namespace {

void ParseOnce(std::uint8_t flags, std::string_view bytes) {
  using namespace qor;
  fuzz::TParserFuzz<TASEParser> run(TDatabaseType::dbSybaseASE);
  run.Model.ASEServerOptions().ASECompareOptions().CaseSensitiveIdentifiers = (flags & 0x01) != 0;
  run.Parser.SetQuotedIdent((flags & 0x10) != 0);
  run.Parse(flags, bytes);
  run.CheckMessages();
  run.Parser.Link_Depend();
}

}  // namespace

// First byte: case rule, QUOTED_IDENTIFIER and entry; the rest is the script.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz::FeedWholeAndCut(data, size, ParseOnce);
}
