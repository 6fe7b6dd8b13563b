// Feeds arbitrary script bytes, whole and cut short, to the Oracle parser:
// no crash, stall or exception, every message placed in the file, every
// SELECT scope closed, the stored texts of views and packages read again,
// and linking twice adds nothing.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ParserFuzzHarness.h"
#include "model/kinds/qorComp_Pkg.h"
#include "model/kinds/qorComp_Viw.h"
#include "parsers/oracle/qorOracleParser.h"

namespace {

using fuzz::Require;

void ParseOnce(std::uint8_t flags, std::string_view bytes) {
  using namespace qor;
  fuzz::TParserFuzz<TOracleParser> run(TDatabaseType::dbOracle);
  TOracleParser& p = run.Parser;
  TObjs& model = run.Model;
  run.CheckLoggedLines();
  run.Parse(flags, bytes);
  Require(p.ParseCtxSize() == 0);
  run.CheckMessages();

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
  run.CheckRelinkAddsNothing({&model.Tbl, &model.Viw, &model.Idx, &model.Ctr, &model.Dmn});
}

}  // namespace

// First byte: entry and options; the rest is the script.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz::FeedWholeAndCut(data, size, ParseOnce);
}
