// The script buffer and the character reader of the parser base: loading a
// file or a text, moving through it with two characters of look-ahead.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>

#include "qorCodec.h"
#include "qorParser.h"

namespace qor {

namespace {

// Positions are 32-bit and the reader peeks two past the current character,
// so a text is cut to what such positions can address.
constexpr std::size_t kMaxBufLength = std::numeric_limits<std::int32_t>::max() - 2;

bool IsAsciiText(std::string_view s) {
  // Eight bytes at a time: most scripts are ASCII from end to end.
  std::size_t i = 0;
  std::uint64_t high = 0;
  for (; i + 8 <= s.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, s.data() + i, 8);
    high |= w;
  }
  for (; i < s.size(); ++i) high |= static_cast<unsigned char>(s[i]);
  return (high & 0x8080808080808080ull) == 0;
}

std::size_t CountByte(std::string_view s, char c) {
  std::size_t n = 0;
  for (const char *at = s.data(), *end = s.data() + s.size();
       (at = static_cast<const char*>(std::memchr(at, c, static_cast<std::size_t>(end - at)))) != nullptr; ++at)
    ++n;
  return n;
}

// A regular file's bytes, read into storage that is not zero-filled first
// (a script is the bulk of what the reader holds). False, with nothing read,
// when the file is no regular file or its size changed while it was read:
// ReadFileBytes copes with those.
bool ReadRegularFile(const std::string& aFileName, std::unique_ptr<char[]>& aBytes, std::size_t& aSize) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(aFileName, ec)) return false;
  const std::uintmax_t size = std::filesystem::file_size(aFileName, ec);
  if (ec || size >= std::numeric_limits<std::size_t>::max()) return false;
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(aFileName.c_str(), "rb"), &std::fclose);
  if (!file) return false;
  // One byte more than the size, to see a file that grew.
  auto bytes = std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(size) + 1);
  const std::size_t got = std::fread(bytes.get(), 1, static_cast<std::size_t>(size) + 1, file.get());
  if (got != size || std::ferror(file.get())) return false;
  aBytes = std::move(bytes);
  aSize = got;
  return true;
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

void TCustomParser::SkipLine() {
  while (ch != 0 && PeekCh2() != '\n') NextCh();
  NextCh();
  NextCh();
}

std::string TCustomParser::CopyText(std::int32_t aPos, std::int32_t aCount) const {
  std::string out;
  AssignText(out, aPos, aCount);
  return out;
}

void TCustomParser::AssignText(std::string& aOut, std::int32_t aPos, std::int32_t aCount) const {
  aOut.clear();
  if (aCount <= 0) return;
  const std::int64_t first = std::max<std::int64_t>(aPos, 1);
  const std::int64_t last = std::min<std::int64_t>(std::int64_t{aPos} + aCount - 1, fBufLength);
  if (last < first) return;
  const auto from = static_cast<std::size_t>(first - 1), count = static_cast<std::size_t>(last - first + 1);
  if (fAscii) {
    aOut.assign(fNarrowBuffer.data() + from, count);
    return;
  }
  aOut.reserve(count);
  for (std::size_t i = from; i < from + count; ++i) {
    const char32_t c = CharAt(static_cast<std::int32_t>(i));
    if (c < 0x80)
      aOut += static_cast<char>(c);
    else
      AppendUtf8(aOut, c);
  }
}

void TCustomParser::DecodeIntoBuffer(std::string_view aText) {
  fWideBuffer.clear();
  fWideBuffer.shrink_to_fit();
  fNarrowBuffer.clear();
  fWide = false;
  fAscii = IsAsciiText(aText);
  if (fAscii) {
    fNarrowBuffer.assign(aText.substr(0, std::min(aText.size(), kMaxBufLength)));
  } else {
    // Counted first, so that the buffer is made once at its size and in the
    // narrow form whenever the text allows it.
    std::size_t count = 0;
    char32_t widest = 0;
    for (std::size_t pos = 0; pos < aText.size() && count < kMaxBufLength; ++count)
      widest = std::max(widest, NextCodePoint(aText, pos));
    fWide = widest > 0xFF;
    if (fWide)
      fWideBuffer.reserve(count);
    else
      fNarrowBuffer.reserve(count);
    for (std::size_t pos = 0, n = 0; n < count; ++n) {
      const char32_t c = NextCodePoint(aText, pos);
      if (fWide)
        fWideBuffer += c;
      else
        fNarrowBuffer += static_cast<char>(c);
    }
  }
  fBufLength = static_cast<std::int32_t>(fWide ? fWideBuffer.size() : fNarrowBuffer.size());
}

std::size_t TCustomParser::CopyAsciiIntoBuffer(std::string_view aText) {
  fWideBuffer.clear();
  fWideBuffer.shrink_to_fit();
  fWide = false;
  fAscii = true;
  fNarrowBuffer.clear();
  const char* const end = aText.data() + aText.size();
  if (std::memchr(aText.data(), '\r', aText.size()) == nullptr) {
    // Line feeds only (or no line break at all): the lines between them are
    // copied whole, each line feed preceded by its carriage return.
    const std::size_t feeds = CountByte(aText, '\n');
    fNarrowBuffer.resize(std::min(aText.size() + feeds, kMaxBufLength));
    // Each line feed made one in the buffer, unless the text was cut.
    const bool whole = fNarrowBuffer.size() == aText.size() + feeds;
    char* out = fNarrowBuffer.data();
    char* const outEnd = out + fNarrowBuffer.size();
    for (const char* in = aText.data(); in != end && out != outEnd;) {
      const auto* feed = static_cast<const char*>(std::memchr(in, '\n', static_cast<std::size_t>(end - in)));
      const char* lineEnd = feed ? feed : end;
      const auto n = std::min(static_cast<std::size_t>(lineEnd - in), static_cast<std::size_t>(outEnd - out));
      std::memcpy(out, in, n);
      out += n;
      in = lineEnd;
      if (feed && out != outEnd) {
        *out++ = '\r';
        if (out != outEnd) *out++ = '\n';
        ++in;
      }
    }
    fBufLength = static_cast<std::int32_t>(fNarrowBuffer.size());
    return whole ? feeds : kFeedsUncounted;
  } else {
    // The size after the line breaks are made CR LF, then one copy into it.
    std::size_t size = aText.size();
    for (std::size_t i = 0; i < aText.size(); ++i) {
      if (aText[i] == '\n' && (i == 0 || aText[i - 1] != '\r')) ++size;
      if (aText[i] == '\r' && (i + 1 == aText.size() || aText[i + 1] != '\n')) ++size;
    }
    fNarrowBuffer.resize(std::min(size, kMaxBufLength));
    char* out = fNarrowBuffer.data();
    char* const outEnd = out + fNarrowBuffer.size();
    for (std::size_t i = 0; i < aText.size() && out != outEnd; ++i) {
      const char c = aText[i];
      if (c == '\r' || c == '\n') {
        *out++ = '\r';
        if (out == outEnd) break;
        *out++ = '\n';
        if (c == '\r' && i + 1 < aText.size() && aText[i + 1] == '\n') ++i;
      } else {
        *out++ = c;
      }
    }
  }
  fBufLength = static_cast<std::int32_t>(fNarrowBuffer.size());
  return kFeedsUncounted;
}

void TCustomParser::SetBuffer(std::string_view aText) {
  DecodeIntoBuffer(aText);
  ResetReader();
}

bool TCustomParser::LoadScriptFile(const std::string& aFileName) {
  std::unique_ptr<char[]> raw;
  std::size_t size = 0;
  if (ReadRegularFile(aFileName, raw, size)) {
    LoadScriptBytes(std::string_view(raw.get(), size));
    return true;
  }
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
  // ASCII needs no decoding (no byte-order mark or other encoding starts
  // with ASCII alone): it is copied straight into the buffer.
  std::size_t feeds = kFeedsUncounted;
  if (IsAsciiText(aBytes)) {
    fInvalidByte = {};
    feeds = CopyAsciiIntoBuffer(aBytes);
  } else {
    DecodeIntoBuffer(NormalizeLineBreaks(DecodeText(aBytes, nullptr, &fInvalidByte)));
  }
  if (feeds != kFeedsUncounted)
    fLinesCount = static_cast<std::int32_t>(feeds);
  else if (fWide)
    fLinesCount = static_cast<std::int32_t>(std::count(fWideBuffer.begin(), fWideBuffer.end(), U'\n'));
  else
    fLinesCount = static_cast<std::int32_t>(CountByte(fNarrowBuffer, '\n'));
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
  fNarrowBuffer.clear();
  fNarrowBuffer.shrink_to_fit();
  fWideBuffer.clear();
  fWideBuffer.shrink_to_fit();
  fWide = false;
  fAscii = true;
  fBufLength = 0;
  fInvalidByte = {};
  ch = 0;
}

}  // namespace qor
