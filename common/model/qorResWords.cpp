// Case-insensitive reserved-word lookup by hash, and the delimiting
// helper that every dialect's quoting uses.
#include "qorResWords.h"

#include <algorithm>

#include "qorUtils.h"

namespace qor {

namespace {

std::size_t HashUpper(std::string_view aUpper) {
  std::uint64_t h = 14695981039346656037ull;
  for (char c : aUpper) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  return static_cast<std::size_t>(h ^ (h >> 29));
}

}  // namespace

void TUpperWordHash::Reset(std::size_t aCount) {
  std::size_t size = 16;
  while (size < aCount * 2) size *= 2;
  fSlots.assign(size, TSlot{});
  fCount = 0;
  fMaxLength = 0;
}

void TUpperWordHash::Add(std::string_view aKey, int aValue) {
  // Kept at most half full, so that a probe ends soon at an empty slot.
  if ((fCount + 1) * 2 > fSlots.size()) {
    std::vector<TSlot> old = std::move(fSlots);
    Reset(fCount + 1);
    for (TSlot& slot : old)
      if (slot.Value >= 0) Add(slot.Key, slot.Value);
  }
  const std::size_t mask = fSlots.size() - 1;
  for (std::size_t i = HashUpper(aKey) & mask;; i = (i + 1) & mask) {
    if (fSlots[i].Value < 0) {
      fSlots[i] = TSlot{std::string(aKey), aValue};
      ++fCount;
      fMaxLength = std::max(fMaxLength, aKey.size());
      return;
    }
    if (fSlots[i].Key == aKey) return;
  }
}

int TUpperWordHash::Find(std::string_view aWord) const {
  // Longer than every key: no key (many names of a script end here).
  if (aWord.size() > fMaxLength || fSlots.empty()) return -1;
  char small[64];
  std::string large;
  char* upper = small;
  if (aWord.size() > sizeof small) {
    large.resize(aWord.size());
    upper = large.data();
  }
  for (std::size_t i = 0; i < aWord.size(); ++i) upper[i] = UpperChar(aWord[i]);
  const std::string_view key(upper, aWord.size());
  const std::size_t mask = fSlots.size() - 1;
  for (std::size_t i = HashUpper(key) & mask;; i = (i + 1) & mask) {
    const TSlot& slot = fSlots[i];
    if (slot.Value < 0) return -1;
    if (slot.Key == key) return slot.Value;
  }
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
  return std::all_of(ident.begin() + 1, ident.end(), [&rest](char c) { return rest.Contains(c); });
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

std::string ASEQuoteIdent(std::string_view aIdent) {
  return BareNameSafe(aIdent) ? std::string(aIdent) : DelimitIdent(aIdent, '"', '"');
}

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

}  // namespace qor
