// Feeds arbitrary script bytes, whole and cut short, to the parser driver and
// the SQL parser base: every input must parse to its end without a crash, a
// stall or an exception, and every failure must be a message with a position.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ParserFuzzHarness.h"
#include "model/kinds/qorComp_Tbl.h"
#include "model/kinds/qorComp_Viw.h"
#include "parsers/base/qorSQLParser.h"

namespace {

using fuzz::Require;

// A dialect that reads statements up to the terminator, as the simplest
// dialects do, and exercises the driver's services on the way: expectations,
// SELECT scopes with column links, parenthesised and signed values, a
// changeable terminator and raw text capture.
class TFuzzSQLParser : public qor::TCustomSQLParser {
 public:
  TFuzzSQLParser() {
    IdentCharSet.set('#');
    IdentCharSet.set('@');
    RegisterResWords();
  }
  void InitResWords() override {
    TCustomSQLParser::InitResWords();
    fResWordList.AddResWord("SELECT", 30);
    fResWordList.AddResWord("FROM", 31);
    fResWordList.AddResWord("AS", 32);
  }

  void ParseText() override {
    using namespace qor;
    NextSym();
    std::int32_t guard = 4 * BufLength() + 16;
    while (Sy != syEOF && --guard > 0) {
      StBegPos = SyBegPos;
      const std::int32_t before = ix;
      if (Sy == 30) {
        ParseSelect();
      } else if (IsWord("SET")) {
        NextSym();
        if (IsWord("TERM")) {
          // The new terminator is the text up to the current one.
          std::string term = Trim(ExtractToTerm({TermStr().empty() ? std::string(";") : TermStr()}));
          SetTermStr(term.size() <= 8 ? term : std::string());
          NextSym();
        }
      } else if (IsWord("BODY")) {
        std::string body = ExtractToTerm({"\r\nGO", "$$", "\r\n/"});
        Require(IsValidUtf8(body));
        NextSym();
      } else if (Sy == syLParen) {
        std::string text = ReadParenthesized();
        Require(IsValidUtf8(RemoveDoubleParens(text)));
        Require(ExprRemoveParents(text).size() <= text.size());
        NextSym();
      } else if (Sy == syMinus || Sy == syPlus) {
        ReadSignedNumber();
      } else if (IsWord("PREC")) {
        NextSym();
        ReadPrecision(TempVar.get());
      }
      SkipTo({syEOF, syTerminator});
      TObject* st = nullptr;
      AddStatement(TStatType::stStatement, "", TDbObject::dboUnknown, TDbOperation::odbUnknown, "", st);
      if (Sy == syTerminator) NextSym();
      Require(AtEnd() || ix >= before);
    }
    Require(guard > 0);
  }

 private:
  // SELECT list FROM t [alias], ... with the list re-read in a second pass.
  void ParseSelect() {
    using namespace qor;
    if (ParseCtxSize() > 5) {
      NextSym();
      return;
    }
    TParseContext* scope = PushContext();
    NextSym();
    while (Sy != syEOF && Sy != syTerminator && Sy != 31) NextSym();
    if (Sy == 31) {
      NextSym();
      while (Sy == syIdent) {
        std::string table = Ident, alias;
        NextSym();
        if (Sy == 32) NextSym();
        if (Sy == syIdent) {
          alias = Ident;
          NextSym();
        }
        scope->AddTable(table, alias);
        if (Sy != syComma) break;
        NextSym();
      }
    }
    const std::int32_t after = ix;
    scope->SecondPass = true;
    scope->GotoContext();
    NextSym();
    std::string last;
    while (Sy != syEOF && Sy != syTerminator && Sy != 31) {
      if (Sy == 30) {
        ParseSelect();
        continue;
      }
      if (Sy == syIdent) {
        std::string name = Ident;
        NextSym();
        if (Sy == syPeriod) {
          NextSym();
          if (Sy == syIdent || Sy == syStar) {
            LinkFieldDepend(Objs ? Objs->GetView("V") : nullptr, name, Sy == syStar ? "*" : Ident);
            NextSym();
          }
        } else {
          LinkFieldDepend(Objs ? Objs->GetView("V") : nullptr, "", name);
        }
        continue;
      }
      Check(syComma);
      NextSym();
    }
    // Continue behind the FROM clause read in the first pass.
    while (!AtEnd() && ix < after) NextSym();
    PopContext();
  }
};

void MakeModel(qor::TObjs& objs) {
  using namespace qor;
  auto t = std::make_unique<TTblData>(&objs);
  t->SetObjName("T");
  for (const char* name : {"A", "B", "C"}) {
    auto f = std::make_unique<TFldData>(&objs, t.get());
    f->SetObjName(name);
    t->Flds.Add(name, std::move(f));
  }
  objs.AddObj(std::move(t));
}

void ParseOnce(std::uint8_t flags, std::string_view bytes) {
  using namespace qor;
  fuzz::TParserFuzz<TFuzzSQLParser> run(std::nullopt);
  TObjs& model = run.Model;
  TFuzzSQLParser& p = run.Parser;
  p.SetDatabaseType(static_cast<TDatabaseType>((flags & 0x0F) % 14));
  if (flags & 0x10) p.SetTermStr("^");
  if (flags & 0x20) p.DebugLogOptions = TDebugLogOptions::All();
  run.CheckLoggedLines();
  run.CheckStatement = [](const std::string& aText) {
    Require(IsValidUtf8(aText));
    // Trimming makes every line break CR LF: a lone CR or LF, which a quoted
    // text keeps, grows by a byte.
    std::size_t lone = 0;
    for (std::size_t i = 0; i < aText.size(); ++i) {
      if ((aText[i] == '\n' && (i == 0 || aText[i - 1] != '\r')) ||
          (aText[i] == '\r' && (i + 1 == aText.size() || aText[i + 1] != '\n')))
        ++lone;
    }
    Require(TrimTextLines(aText).size() <= aText.size() + lone);
  };

  MakeModel(model);
  auto view = std::make_unique<TViwData>(&model);
  view->SetObjName("V");
  model.AddObj(std::move(view));

  run.Parse(flags, bytes);
  p.Link_Depend();

  run.CheckMessages();
  Require(p.ParseCtxSize() == 0);
}

}  // namespace

// First byte: database type and options; the rest is the script.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz::FeedWholeAndCut(data, size, ParseOnce);
}
