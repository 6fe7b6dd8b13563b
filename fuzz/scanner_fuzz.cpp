// Feeds arbitrary script bytes to the parser base's reader and scanner: every
// input must load and scan to its end without a crash, a stall or a stray read.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "parsers/base/qorParser.h"
#include "model/base/qorUtils.h"

namespace {

// A dialect-like parser with a few words of its own and the "#" and "@"
// identifier characters some dialects add.
class TFuzzParser : public qor::TCustomParser {
 public:
  TFuzzParser() {
    IdentCharSet.set('#');
    IdentCharSet.set('@');
    RegisterResWords();
  }
  void InitResWords() override {
    TCustomParser::InitResWords();
    fResWordList.AddResWord("SELECT", 30);
    fResWordList.AddResWord("FROM", 31);
    fResWordList.AddResWord("CHAR", 32);
    fResWordList.AddResWord("CHARACTER", 32);
  }
};

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // First byte: database type and options; the rest is the script.
  const std::uint8_t flags = data[0];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  TFuzzParser p;
  p.SetDatabaseType(static_cast<qor::TDatabaseType>((flags & 0x0F) % 14));
  std::size_t logged = 0;
  p.OnLogNextLine = [&](qor::TObject*, const std::string& s) { logged += s.size(); };
  p.OnErrorMessage = [&](qor::TObject*, const std::string& s) { logged += s.size(); };
  if (flags & 0x10) p.DebugLogOptions = qor::TDebugLogOptions::All();

  const bool fromBytes = !(flags & 0x20);
  if (fromBytes)
    p.LoadScriptBytes(bytes);
  else
    p.LoadScriptText(qor::SplitLines(bytes));

  const std::int32_t len = p.BufLength();
  Require(qor::Utf8Length(p.CopyText(1, len)) == static_cast<std::size_t>(len));

  // Mixed mode drives the readers directly as the dialects do, chosen by
  // the script's own bytes; otherwise symbols only.
  const bool mixed = flags & 0x40;
  std::size_t step = 0;
  const std::size_t maxSteps = 4 * static_cast<std::size_t>(len) + 16;
  while (!p.AtEnd() && step < maxSteps) {
    const std::uint8_t action = mixed ? static_cast<std::uint8_t>(bytes[step % bytes.size()]) % 12 : 0;
    ++step;
    const std::int32_t before = p.ix;
    switch (action) {
      case 6: p.ReadParenthesized(); break;
      case 7: p.SkipLine(); break;
      case 8: p.ReadString(); break;
      case 9: p.ReadNumber(); break;
      case 10: p.ReadIdent(); break;
      case 11:
        p.PeekCh();
        p.PeekCh2();
        p.CopyText(p.ix - 3, 7);
        p.CopyText(p.SyBegPos, p.ix - p.SyBegPos);
        break;
      default:
        p.NextSym();
        // Scanning always moves on, and a symbol starts inside the text or just past it.
        Require(p.AtEnd() || p.ix > before);
        Require(p.SyBegPos >= 0 && p.SyBegPos <= len + 1);
        break;
    }
    Require(p.ix >= 1 && p.ix <= len + 1);
    Require(p.Line >= 1);
    if (fromBytes) Require(p.Line <= p.fLinesCount + 1);
  }
  // Whatever the readers left, symbols reach the end in one step per character at most.
  for (std::int32_t i = 0; i <= len + 1 && !p.AtEnd(); ++i) p.NextSym();
  Require(p.AtEnd());
  p.NextSym();
  Require(p.Sy == qor::syEOF && p.SyBegPos == len + 1);
  return 0;
}
