// The script buffer and the character reader of the parser base: loading a
// file or a text, moving through it with two characters of look-ahead.
#include <limits>

#include "qorCodec.h"
#include "qorParser.h"

namespace qor {

namespace {

// Positions are 32-bit and the reader peeks two past the current character,
// so a text is cut to what such positions can address.
constexpr std::size_t kMaxBufLength = std::numeric_limits<std::int32_t>::max() - 2;

std::u32string DecodeCodePoints(std::string_view utf8) {
  std::u32string out;
  out.reserve(utf8.size());
  std::size_t pos = 0;
  while (pos < utf8.size() && out.size() < kMaxBufLength) {
    // Most scripts are ASCII: a byte below 0x80 is its own code point.
    const auto b = static_cast<unsigned char>(utf8[pos]);
    if (b < 0x80) {
      out += static_cast<char32_t>(b);
      ++pos;
    } else {
      out += NextCodePoint(utf8, pos);
    }
  }
  return out;
}

std::int32_t CountLineFeeds(const std::u32string& text) {
  std::int32_t n = 0;
  for (char32_t c : text)
    if (c == '\n') ++n;
  return n;
}

}  // namespace

void TCustomParser::ResetReader() {
  ix = 1;
  Line = 1;
  ChPos = 1;
  ch = 0;
  StatementOpen = false;
  NextCh();
}

char32_t TCustomParser::NextCh() {
  if (ix > BufLength() || ix < 1) {
    ch = 0;
    return 0;
  }
  char32_t c = fStringBuffer[static_cast<std::size_t>(ix) - 1];
  if (c == '\n') {
    ++Line;
    ChPos = 0;
    DoProgressUpdate();
  }
  // Ctrl-Z, the old end-of-file mark, counts as a blank wherever it stands.
  if (c == 26) c = ' ';
  ++ix;
  ++ChPos;
  ch = c;
  return ch;
}

char32_t TCustomParser::PeekCh() {
  return ix >= 1 && ix <= BufLength() ? fStringBuffer[static_cast<std::size_t>(ix) - 1] : 0;
}

char32_t TCustomParser::PeekCh2() {
  return ix >= 0 && ix < BufLength() ? fStringBuffer[static_cast<std::size_t>(ix)] : 0;
}

void TCustomParser::SkipLine() {
  while (ch != 0 && PeekCh2() != '\n') NextCh();
  NextCh();
  NextCh();
}

std::string TCustomParser::CopyText(std::int32_t aPos, std::int32_t aCount) const {
  if (aCount <= 0) return {};
  std::int64_t first = std::max<std::int64_t>(aPos, 1);
  std::int64_t last = std::min<std::int64_t>(std::int64_t{aPos} + aCount - 1, BufLength());
  std::string out;
  if (last < first) return out;
  out.reserve(static_cast<std::size_t>(last - first + 1));
  for (std::int64_t i = first; i <= last; ++i) {
    const char32_t c = fStringBuffer[static_cast<std::size_t>(i) - 1];
    if (c < 0x80)
      out += static_cast<char>(c);
    else
      AppendUtf8(out, c);
  }
  return out;
}

void TCustomParser::SetBuffer(std::string_view aText) {
  fStringBuffer = DecodeCodePoints(aText);
  ResetReader();
}

bool TCustomParser::LoadScriptFile(const std::string& aFileName) {
  std::string bytes;
  if (!ReadFileBytes(aFileName, bytes)) {
    ClearBuffer();
    fLinesCount = 0;
    ResetReader();
    return false;
  }
  LoadScriptBytes(bytes);
  return true;
}

void TCustomParser::LoadScriptBytes(std::string_view aBytes) {
  // Several dialects recognise comments, batch separators and bodies by
  // CR LF, so files with LF-only or CR-only line ends are made CR LF here.
  fStringBuffer = DecodeCodePoints(NormalizeLineBreaks(DecodeText(aBytes, nullptr, &fInvalidByte)));
  fLinesCount = CountLineFeeds(fStringBuffer);
  ResetReader();
}

bool TCustomParser::GotoInvalidByte(unsigned char& aByte) {
  if (fInvalidByte.Line == 0) return false;
  aByte = fInvalidByte.Byte;
  while (!AtEnd() && (Line < fInvalidByte.Line || (Line == fInvalidByte.Line && PosX() < fInvalidByte.Column)))
    NextCh();
  return true;
}

void TCustomParser::LoadScriptText(const std::vector<std::string>& aScript) {
  std::string text;
  for (const std::string& line : aScript) {
    text += line;
    text += "\r\n";
  }
  SetBuffer(NormalizeLineBreaks(text));
  fLinesCount = static_cast<std::int32_t>(std::min<std::size_t>(aScript.size(), kMaxBufLength));
}

void TCustomParser::ClearBuffer() {
  fStringBuffer.clear();
  fStringBuffer.shrink_to_fit();
  fInvalidByte = {};
  ch = 0;
}

}  // namespace qor
