// String, UTF-8 and number helpers shared by the engine.
#include "model/base/qorUtils.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "model/base/qorTextLines.h"

namespace qor {

char UpperChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

static char LowerChar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

std::string UpperCase(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = UpperChar(c);
  return r;
}

std::string LowerCase(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = LowerChar(c);
  return r;
}

namespace {

// Simple one-to-one case mappings of the scripts that database names use:
// Latin-1, Latin Extended-A, Greek and Cyrillic.
char32_t UpperCp(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 32 : c;
  if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 0x20;
  if (c == 0xFF) return 0x178;
  if (c >= 0x100 && c <= 0x17F) {
    if (c == 0x131) return 'I';
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c % 2 == 0) ? c - 1 : c;
    if (c == 0x138 || c == 0x149 || c == 0x17F) return c;
    return (c % 2 == 1) ? c - 1 : c;
  }
  if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 0x20;
  if (c >= 0x430 && c <= 0x44F) return c - 0x20;
  if (c >= 0x450 && c <= 0x45F) return c - 0x50;
  return c;
}

char32_t LowerCp(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
  if (c == 0x178) return 0xFF;
  if (c >= 0x100 && c <= 0x17F) {
    if (c == 0x130) return 'i';
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c % 2 == 1) ? c + 1 : c;
    if (c == 0x138 || c == 0x149 || c == 0x17F) return c;
    return (c % 2 == 0) ? c + 1 : c;
  }
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 0x20;
  if (c >= 0x410 && c <= 0x42F) return c + 0x20;
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;
  return c;
}

template <class F>
std::string MapCodePoints(std::string_view s, F f) {
  std::string r;
  r.reserve(s.size());
  std::size_t pos = 0;
  while (pos < s.size()) {
    unsigned char b = static_cast<unsigned char>(s[pos]);
    if (b < 0x80) {
      r += static_cast<char>(f(b));
      ++pos;
      continue;
    }
    std::size_t start = pos;
    char32_t cp = NextCodePoint(s, pos);
    if (cp == 0xFFFD)
      r.append(s.substr(start, pos - start));  // keep undecodable bytes as they are
    else
      AppendUtf8(r, f(cp));
  }
  return r;
}

}  // namespace

std::string AnsiUpperCase(std::string_view s) { return MapCodePoints(s, UpperCp); }
std::string AnsiLowerCase(std::string_view s) { return MapCodePoints(s, LowerCp); }

namespace {
std::size_t Mix(std::uint64_t h) { return static_cast<std::size_t>(h ^ (h >> 29)); }
}  // namespace

namespace {
// The ASCII small letters of eight bytes made capitals, as UpperChar makes
// them one by one; every other byte stays as it is.
std::uint64_t UpperAscii8(std::uint64_t w) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
  const std::uint64_t low7 = w & ~kHigh;
  // Per byte: its low seven bits at least 'a', and above 'z'; the carries
  // stay inside the byte, as no sum of them passes 0xFF.
  const std::uint64_t geA = (low7 + (0x80 - 'a') * kOnes) & kHigh;
  const std::uint64_t gtZ = (low7 + (0x80 - 'z' - 1) * kOnes) & kHigh;
  const std::uint64_t small = geA & ~gtZ & ~(w & kHigh);
  return w ^ (small >> 2);  // 0x80 >> 2 is the case bit 0x20
}
}  // namespace

std::size_t TListIndex::HashText(std::string_view aText, bool aCaseSensitive) {
  // Eight bytes at a time, as CompareText compares them (the last ones
  // padded with zeros, the length mixed in).
  std::uint64_t h = 14695981039346656037ull ^ aText.size();
  const char* p = aText.data();
  std::size_t n = aText.size();
  auto step = [&](std::uint64_t w) {
    if (!aCaseSensitive) w = UpperAscii8(w);
    h = (h ^ w) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 32;
  };
  for (; n >= 8; p += 8, n -= 8) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    step(w);
  }
  if (n > 0) {
    std::uint64_t w = 0;
    std::memcpy(&w, p, n);
    step(w);
  }
  return Mix(h);
}

std::size_t TListIndex::HashPointer(const void* aPtr) {
  return Mix(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(aPtr)) * 0x9E3779B97F4A7C15ull);
}

void TListIndex::Reset(int aCount, int aFrom) {
  std::size_t size = 16;
  while (size < static_cast<std::size_t>(aCount) * 4) size *= 2;
  fTable = std::make_unique<TTable>();
  fTable->Slots.assign(size, 0);
  fTable->From = aFrom;
}

int CompareText(std::string_view a, std::string_view b) {
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    // Equal bytes are equal upper-cased: only a difference is upper-cased.
    if (a[i] == b[i]) continue;
    auto ca = static_cast<unsigned char>(UpperChar(a[i]));
    auto cb = static_cast<unsigned char>(UpperChar(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool SameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CompareText(a, b) == 0;
}

bool StartsText(std::string_view prefix, std::string_view s) {
  return s.size() >= prefix.size() && SameText(s.substr(0, prefix.size()), prefix);
}

bool EndsText(std::string_view suffix, std::string_view s) {
  return s.size() >= suffix.size() && SameText(s.substr(s.size() - suffix.size()), suffix);
}

std::size_t PosText(std::string_view sub, std::string_view s) {
  if (sub.empty()) return 0;
  if (sub.size() > s.size()) return std::string_view::npos;
  for (std::size_t i = 0; i + sub.size() <= s.size(); ++i)
    if (SameText(s.substr(i, sub.size()), sub)) return i;
  return std::string_view::npos;
}

static bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string TrimLeft(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && IsTrimmed(s[i])) ++i;
  return std::string(s.substr(i));
}

std::string TrimRight(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && IsTrimmed(s[n - 1])) --n;
  return std::string(s.substr(0, n));
}

std::string Trim(std::string_view s) { return TrimLeft(TrimRight(s)); }

std::vector<std::size_t> LeadingPairEnds(std::string_view aText, std::size_t aLead) {
  std::vector<std::size_t> ends(aLead, std::string_view::npos);
  std::size_t depth = 0;
  char quote = 0;
  for (std::size_t i = 0; i < aText.size(); ++i) {
    const char c = aText[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')' && depth > 0) {
      --depth;
      if (depth < aLead && ends[depth] == std::string_view::npos) ends[depth] = i;
    }
  }
  return ends;
}

namespace {

// Calls aVisit(i, c) for each character of aText from aFrom on that stands
// outside quoted text and opens none, until it returns true; the place it
// stopped at, or npos.
template <typename TVisit>
std::size_t UtilsScanOutsideQuotes(std::string_view aText, std::size_t aFrom, TSqlQuotes aQuotes, TVisit aVisit) {
  char quote = 0;
  for (std::size_t i = aFrom; i < aText.size(); ++i) {
    const char c = aText[i];
    if (quote) {
      if (c == '\\' && aQuotes.Escaping.find(quote) != std::string_view::npos) ++i;
      else if (c == quote) quote = 0;
    } else if (aQuotes.Quotes.find(c) != std::string_view::npos) {
      quote = c;
    } else if (aVisit(i, c)) {
      return i;
    }
  }
  return std::string_view::npos;
}

}  // namespace

std::size_t ClosingParen(std::string_view aText, std::size_t aOpen, TSqlQuotes aQuotes) {
  int depth = 0;
  return UtilsScanOutsideQuotes(aText, aOpen, aQuotes, [&depth](std::size_t, char c) {
    if (c == '(') ++depth;
    return c == ')' && --depth == 0;
  });
}

std::size_t EnclosingParens(std::string_view aText, TSqlQuotes aQuotes) {
  // One pass: the closing place of each "(" of the leading run, so that a
  // text nested deep is not scanned again per pair.
  std::size_t run = 0;
  while (run < aText.size() && aText[run] == '(') ++run;
  if (run == 0) return 0;
  std::vector<std::size_t> close(run, std::string_view::npos);
  std::vector<std::size_t> open;
  UtilsScanOutsideQuotes(aText, 0, aQuotes, [&](std::size_t i, char c) {
    if (c == '(') {
      open.push_back(i);
    } else if (c == ')' && !open.empty()) {
      if (open.back() < run) close[open.back()] = i;
      open.pop_back();
    }
    return false;
  });
  std::size_t n = 0;
  while (n < run && close[n] == aText.size() - 1 - n) ++n;
  return n;
}

std::vector<std::string> SplitOutsideParens(std::string_view aText, char aSep, TSqlQuotes aQuotes) {
  std::vector<std::string> parts;
  int depth = 0;
  std::size_t from = 0;
  UtilsScanOutsideQuotes(aText, 0, aQuotes, [&](std::size_t i, char c) {
    if (c == '(') {
      ++depth;
    } else if (c == ')') {
      --depth;
    } else if (c == aSep && depth == 0) {
      parts.push_back(Trim(aText.substr(from, i - from)));
      from = i + 1;
    }
    return false;
  });
  parts.push_back(Trim(aText.substr(from)));
  return parts;
}

std::string ReplaceAll(std::string s, std::string_view from, std::string_view to) {
  if (from.empty()) return s;
  std::size_t pos = 0;
  while ((pos = s.find(from, pos)) != std::string::npos) {
    s.replace(pos, from.size(), to);
    pos += to.size();
  }
  return s;
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  const std::size_t n = text.size();
  // The next CR and the next LF are each searched for at once (a body is
  // long, its lines many); whichever comes first ends the line.
  auto next = [&text, n](char c, std::size_t from) {
    const void* p = from < n ? std::memchr(text.data() + from, c, n - from) : nullptr;
    return p ? static_cast<std::size_t>(static_cast<const char*>(p) - text.data()) : n;
  };
  std::size_t cr = next('\r', 0), lf = next('\n', 0), start = 0;
  while (start < n) {
    if (cr < start) cr = next('\r', start);
    if (lf < start) lf = next('\n', start);
    const std::size_t end = std::min(cr, lf);
    lines.emplace_back(text.substr(start, end - start));
    if (end == n) break;
    start = end + (text[end] == '\r' && end + 1 < n && text[end + 1] == '\n' ? 2 : 1);
  }
  return lines;
}

std::vector<std::string> SplitCrLfLines(std::string_view text) {
  // The list gets the room of its lines alone: an update script keeps a list
  // per statement to the end of the run, and one grown by doubling keeps a
  // third more than it holds on average.
  std::vector<std::string> lines;
  lines.reserve(CrLfLineCount(text));
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    if (end == std::string_view::npos) {
      lines.emplace_back(text.substr(start));
      break;
    }
    lines.emplace_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

std::string JoinLines(const std::vector<std::string>& lines, std::string_view sep) {
  std::string r;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i) r += sep;
    r += lines[i];
  }
  return r;
}

std::string BlockComment(std::string_view text) {
  std::string out = "/* ";
  out.reserve(text.size() + 6);
  for (std::size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    if (i + 1 < text.size() &&
        ((text[i] == '*' && text[i + 1] == '/') || (text[i] == '/' && text[i + 1] == '*')))
      out += ' ';
  }
  return out + " */";
}

std::string LineComment(std::string_view text, std::string_view mark) {
  std::string out(mark);
  out.reserve(text.size() + mark.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    out += c;
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    if (c == '\r' || c == '\n') out += mark;
  }
  return out;
}

std::string NormalizeLineBreaks(std::string_view text) {
  std::string r;
  r.reserve(text.size() + text.size() / 32);
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r') {
      r += "\r\n";
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      r += "\r\n";
    } else {
      r += c;
    }
  }
  return r;
}

char32_t NextCodePoint(std::string_view s, std::size_t& pos) {
  auto b0 = static_cast<unsigned char>(s[pos]);
  if (b0 < 0x80) {
    ++pos;
    return b0;
  }
  int len = (b0 >= 0xF0 && b0 <= 0xF4) ? 4 : (b0 >= 0xE0) ? 3 : (b0 >= 0xC2 && b0 < 0xE0) ? 2 : 0;
  if (len == 0 || pos + len > s.size()) {
    ++pos;
    return 0xFFFD;
  }
  char32_t cp = b0 & (0x7F >> len);
  for (int k = 1; k < len; ++k) {
    auto b = static_cast<unsigned char>(s[pos + k]);
    if ((b & 0xC0) != 0x80) {
      ++pos;
      return 0xFFFD;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++pos;
    return 0xFFFD;
  }
  pos += len;
  return cp;
}

bool IsValidUtf8(std::string_view s) {
  std::size_t pos = 0;
  while (pos < s.size()) {
    std::size_t start = pos;
    char32_t cp = NextCodePoint(s, pos);
    // A literal U+FFFD is three bytes; a decoding failure advances by one.
    if (cp == 0xFFFD && pos - start == 1) return false;
  }
  return true;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::size_t Utf8Length(std::string_view s) {
  std::size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

std::string Utf8Substr(std::string_view s, std::size_t firstChar, std::size_t count) {
  std::size_t pos = 0, ch = 0;
  while (pos < s.size() && ch < firstChar) {
    NextCodePoint(s, pos);
    ++ch;
  }
  std::size_t start = pos;
  for (std::size_t k = 0; pos < s.size() && k < count; ++k) NextCodePoint(s, pos);
  return std::string(s.substr(start, pos - start));
}

std::string IntToStr(long long v) {
  char buf[24];
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, p);
}

bool TryParseInt(std::string_view s, long long& value) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  return ec == std::errc() && p == s.data() + s.size();
}

bool TryParseDouble(std::string_view s, double& value) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  return ec == std::errc() && p == s.data() + s.size();
}

std::string FloatToStr(double v) {
  char buf[64];
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, p);
}

// ---- shared text -----------------------------------------------------------

void TSharedText::clear() noexcept {
  TBlock* const block = std::exchange(p_, nullptr);
  if (block && block->Refs.fetch_sub(1, std::memory_order_acq_rel) == 1) std::unique_ptr<TBlock> gone(block);
}

void TSharedText::assign(std::string_view s) {
  if (p_ && p_->Text == s) return;
  // s may lie in the text held so far: that text is let go last.
  const TSharedText old(std::move(*this));
  if (s.empty()) return;
  // The text this thread assigned last, and a few other recent ones by
  // their hash, held for the next assignments: the columns of a table are
  // given their owner's name one after the other, and a model's defaults and
  // character sets are a handful of texts repeated all over it.
  constexpr std::size_t kRecent = 64;
  thread_local TSharedText tLast;
  thread_local std::array<TSharedText, kRecent> tRecent;
  if (!tLast.p_ || tLast.p_->Text != s) {
    TSharedText& recent = tRecent[TListIndex::HashText(s, true) & (kRecent - 1)];
    if (!recent.p_ || recent.p_->Text != s) {
      recent.clear();
      recent.p_ = std::make_unique<TBlock>(s).release();
    }
    tLast = recent;
  }
  *this = tLast;
}

void TSharedTextPair::Release(TBlock* aBlock) noexcept {
  if (aBlock && aBlock->Refs.fetch_sub(1, std::memory_order_acq_rel) == 1) std::unique_ptr<TBlock> gone(aBlock);
}

void TSharedTextPair::Assign(std::string_view aFirst, std::string_view aSecond) {
  if (p_ && p_->First == aFirst && p_->Second == aSecond) return;
  // The texts may lie in the pair held so far: it is let go last.
  TBlock* const old = std::exchange(p_, nullptr);
  if (!aFirst.empty() || !aSecond.empty()) {
    // The pairs assigned lately, by the hash of both texts.
    const std::size_t hash = TListIndex::HashText(aFirst, true) * 31 + TListIndex::HashText(aSecond, true);
    TBlock*& recent = RecentBlock<TBlock, &Release>(hash);
    if (!recent || recent->First != aFirst || recent->Second != aSecond) {
      auto block = std::make_unique<TBlock>(aFirst, aSecond);
      Release(std::exchange(recent, block.release()));
    }
    recent->Refs.fetch_add(1, std::memory_order_relaxed);
    p_ = recent;
  }
  Release(old);
}

}  // namespace qor
