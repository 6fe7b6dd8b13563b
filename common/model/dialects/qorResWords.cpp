// Case-insensitive reserved-word lookup by hash, and the delimiting
// helper that every dialect's quoting uses.
#include "model/dialects/qorResWords.h"

#include <algorithm>
#include <cstring>

#include "model/base/qorUtils.h"

namespace qor {

namespace {

// Eight bytes at a time: ASCII letters a-z made upper case, every other byte
// (a byte beyond ASCII too) left as it is, as UpperChar does.
std::uint64_t UpperWord(std::uint64_t w) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
  const std::uint64_t low7 = w & ~kHigh;
  const std::uint64_t fromA = low7 + (0x80 - 'a') * kOnes;      // high bit: byte >= 'a'
  const std::uint64_t pastZ = low7 + (0x80 - 'z' - 1) * kOnes;  // high bit: byte > 'z'
  const std::uint64_t lower = fromA & ~pastZ & ~w & kHigh;
  return w ^ (lower >> 2);
}

std::uint64_t Mix(std::uint64_t h, std::uint64_t w) {
  h = (h ^ w) * 0x9E3779B97F4A7C15ull;
  return h ^ (h >> 32);
}

// Upper-cases a word into aOut, which has room for its length rounded up to
// eight bytes and then eight more, and mixes the upper case into the hash h.
std::uint64_t UpperAndMix(std::uint64_t h, std::string_view aWord, char* aOut) {
  std::memcpy(aOut, aWord.data(), aWord.size());
  std::memset(aOut + aWord.size(), 0, 8);
  for (std::size_t i = 0; i < aWord.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, aOut + i, 8);
    w = UpperWord(w);
    std::memcpy(aOut + i, &w, 8);
    h = Mix(h, w);
  }
  return h;
}

// The hash of a word's upper case, which aOut receives as above.
std::uint64_t UpperAndHash(std::string_view aWord, char* aOut) { return UpperAndMix(aWord.size(), aWord, aOut); }

// The same for a word of any length; aOut receives the upper case. The word
// goes through a buffer of the stack in pieces of a whole number of eight
// bytes, so that the hash is the one of a single pass.
std::uint64_t UpperAndHash(std::string_view aWord, std::string& aOut) {
  constexpr std::size_t kPiece = 64;
  char upper[kPiece + 16];
  aOut.resize(aWord.size());
  std::uint64_t h = aWord.size();
  for (std::size_t at = 0; at < aWord.size(); at += kPiece) {
    const std::string_view piece = aWord.substr(at, kPiece);
    h = UpperAndMix(h, piece, upper);
    std::memcpy(aOut.data() + at, upper, piece.size());
  }
  return h;
}

}  // namespace

void TUpperWordHash::Reset(std::size_t aCount) {
  std::size_t size = 16;
  while (size < aCount * 2) size *= 2;
  fSlots.assign(size, TSlot{});
  fKeys.clear();
  fCount = 0;
  fMaxLength = 0;
  fFirsts.reset();
  fLasts.reset();
}

namespace {

// The place of a word in the length-and-letter filters; a word of 64 bytes
// or more, or an empty one, has none.
bool FilterPlace(std::string_view aWord, std::size_t& aFirst, std::size_t& aLast) {
  if (aWord.empty() || aWord.size() >= 64) return false;
  // Upper and lower case share their low six bits but for bit 5: it is left out.
  aFirst = aWord.size() * 64 + (static_cast<unsigned char>(aWord.front()) & 31u);
  aLast = aWord.size() * 64 + (static_cast<unsigned char>(aWord.back()) & 31u);
  return true;
}

}  // namespace

void TUpperWordHash::Add(std::string_view aKey, int aValue) {
  std::string upper;
  const std::uint64_t hash = UpperAndHash(aKey, upper);
  // A key that is not upper case could never be found.
  if (upper == aKey) File(hash, aKey, aValue);
}

void TUpperWordHash::File(std::uint64_t aHash, std::string_view aKey, int aValue) {
  if (Probe(aHash, aKey) >= 0) return;
  // Kept at most half full, so that a probe ends soon at an empty slot.
  if ((fCount + 1) * 2 > fSlots.size()) {
    std::vector<TSlot> old = std::move(fSlots);
    fSlots.assign(std::max<std::size_t>(16, old.size() * 2), TSlot{});
    for (const TSlot& slot : old)
      if (slot.Value >= 0)
        for (std::size_t i = slot.Hash & (fSlots.size() - 1);; i = (i + 1) & (fSlots.size() - 1))
          if (fSlots[i].Value < 0) {
            fSlots[i] = slot;
            break;
          }
  }
  const std::size_t mask = fSlots.size() - 1;
  std::size_t i = aHash & mask;
  while (fSlots[i].Value >= 0) i = (i + 1) & mask;
  fSlots[i] = TSlot{aHash, static_cast<std::uint32_t>(fKeys.size()), static_cast<std::uint32_t>(aKey.size()), aValue};
  fKeys += aKey;
  ++fCount;
  fMaxLength = std::max(fMaxLength, aKey.size());
  if (std::size_t first, last; FilterPlace(aKey, first, last)) {
    fFirsts.set(first);
    fLasts.set(last);
  }
}

int TUpperWordHash::Probe(std::uint64_t aHash, std::string_view aKey) const {
  if (fSlots.empty()) return -1;
  const std::size_t mask = fSlots.size() - 1;
  for (std::size_t i = aHash & mask;; i = (i + 1) & mask) {
    const TSlot& slot = fSlots[i];
    if (slot.Value < 0) return -1;
    if (slot.Hash == aHash && slot.Length == aKey.size() &&
        std::memcmp(fKeys.data() + slot.Offset, aKey.data(), aKey.size()) == 0)
      return slot.Value;
  }
}

int TUpperWordHash::Find(std::string_view aWord) const {
  // Longer than every key: no key (many names of a script end here).
  if (aWord.size() > fMaxLength) return -1;
  if (std::size_t first, last; FilterPlace(aWord, first, last) && !(fFirsts.test(first) && fLasts.test(last)))
    return -1;
  if (aWord.size() <= kShortKey) {
    char upper[kShortKey + 16];
    const std::uint64_t hash = UpperAndHash(aWord, upper);
    return Probe(hash, std::string_view(upper, aWord.size()));
  }
  std::string upper;
  const std::uint64_t hash = UpperAndHash(aWord, upper);
  return Probe(hash, upper);
}

TResWordIndex::TResWordIndex(std::span<const TResWordSymb> table) : entries_(table.begin(), table.end()) {
  SortAndDedupe();
}

TResWordIndex::TResWordIndex(std::span<const std::string_view> words) {
  entries_.reserve(words.size());
  for (std::string_view w : words) entries_.push_back({w, 0});
  SortAndDedupe();
}

void TResWordIndex::SortAndDedupe() {
  // Stable, so that of two equal words the one earlier in the table is kept.
  std::stable_sort(entries_.begin(), entries_.end(),
                   [](const TResWordSymb& a, const TResWordSymb& b) { return a.Ident < b.Ident; });
  auto last = std::unique(entries_.begin(), entries_.end(),
                          [](const TResWordSymb& a, const TResWordSymb& b) { return a.Ident == b.Ident; });
  entries_.erase(last, entries_.end());
  hash_.Reset(entries_.size());
  for (std::size_t i = 0; i < entries_.size(); ++i) hash_.Add(entries_[i].Ident, static_cast<int>(i));
}

const TResWordSymb* TResWordIndex::Find(std::string_view word) const {
  // Every identifier the scanners read and every name the quoting writes
  // comes here.
  const int i = hash_.Find(word);
  return i < 0 ? nullptr : &entries_[static_cast<std::size_t>(i)];
}

std::uint8_t TResWordIndex::Symbol(std::string_view word) const {
  const TResWordSymb* e = Find(word);
  return e ? e->Sy : syIdent;
}

bool IdentCharsIn(std::string_view ident, const TIdentCharSet& first, const TIdentCharSet& rest) {
  if (ident.empty() || !first.Contains(ident.front())) return false;
  // Every name the quoting writes comes here, and nearly all pass: four
  // characters are tested a step, their answers joined without a branch each.
  const char* p = ident.data() + 1;
  const char* const end = ident.data() + ident.size();
  for (; end - p >= 4; p += 4)
    if (!(static_cast<unsigned>(rest.Contains(p[0])) & static_cast<unsigned>(rest.Contains(p[1])) &
          static_cast<unsigned>(rest.Contains(p[2])) & static_cast<unsigned>(rest.Contains(p[3]))))
      return false;
  for (; p != end; ++p)
    if (!rest.Contains(*p)) return false;
  return true;
}

bool BareNameSafe(std::string_view aIdent) {
  static constexpr TIdentCharSet kBare("#$.0-9@A-Z_a-z");
  return std::all_of(aIdent.begin(), aIdent.end(),
                     [](char c) { return static_cast<unsigned char>(c) >= 0x80 || kBare.Contains(c); });
}

namespace {
thread_local bool tStrictNames = false;
}

TStrictNames::TStrictNames() : fWas(tStrictNames) { tStrictNames = true; }
TStrictNames::~TStrictNames() { tStrictNames = fWas; }
bool TStrictNames::Active() { return tStrictNames; }

std::string DelimitIdent(std::string_view ident, char open, char close) {
  std::string s;
  s.reserve(ident.size() + 2);
  s += open;
  for (char c : ident) {
    s += c;
    if (c == close) s += close;
  }
  s += close;
  return s;
}

std::string_view TrimLineBlanks(std::string_view aLine) {
  const std::size_t first = aLine.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return aLine.substr(first, aLine.find_last_not_of(" \t") + 1 - first);
}

// The dynamic statements of ASA and Oracle: the text's lines as literals
// joined by the character codes of its line breaks, on one line.
std::string LiteralLinesJoined(std::string_view aText, std::string_view aChr, bool aBackslash) {
  std::string out = "'";
  out.reserve(aText.size() + aText.size() / 4 + 8);
  for (std::size_t i = 0; i < aText.size(); ++i) {
    const char c = aText[i];
    if (c == '\r' || c == '\n') {
      out += "' || ";
      out.append(aChr).append(c == '\r' ? "(13)" : "(10)");
      if (c == '\r' && i + 1 < aText.size() && aText[i + 1] == '\n') {
        out += " || ";
        out.append(aChr).append("(10)");
        ++i;
      }
      out += " || '";
      continue;
    }
    out += c;
    if (c == '\'' || (aBackslash && c == '\\')) out += c;
  }
  return out + "'";
}

}  // namespace qor
