// Case-insensitive reserved-word lookup by bisection, and the delimiting
// helper that every dialect's quoting uses.
#include "qorResWords.h"

#include <algorithm>

#include "qorUtils.h"

namespace qor {

namespace {

// Orders a stored (upper-case) word against a looked-up word read as upper
// case, byte by byte.
int CompareStoredToKey(std::string_view stored, std::string_view key) {
  const std::size_t n = std::min(stored.size(), key.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto a = static_cast<unsigned char>(stored[i]);
    const auto b = static_cast<unsigned char>(UpperChar(key[i]));
    if (a != b) return a < b ? -1 : 1;
  }
  if (stored.size() == key.size()) return 0;
  return stored.size() < key.size() ? -1 : 1;
}

// The same order for a key already upper-cased.
int CompareBytes(std::string_view stored, std::string_view key) {
  const std::size_t n = std::min(stored.size(), key.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto a = static_cast<unsigned char>(stored[i]);
    const auto b = static_cast<unsigned char>(key[i]);
    if (a != b) return a < b ? -1 : 1;
  }
  if (stored.size() == key.size()) return 0;
  return stored.size() < key.size() ? -1 : 1;
}

}  // namespace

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
}

const TResWordSymb* TResWordIndex::Find(std::string_view word) const {
  // Every identifier the scanners read and every name the quoting writes
  // comes here: a short word is upper-cased once, so that the bisection
  // compares plain bytes.
  char upper[64];
  if (word.size() <= sizeof upper) {
    for (std::size_t i = 0; i < word.size(); ++i) upper[i] = UpperChar(word[i]);
    const std::string_view key(upper, word.size());
    auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                               [](const TResWordSymb& e, std::string_view k) { return CompareBytes(e.Ident, k) < 0; });
    if (it == entries_.end() || it->Ident != key) return nullptr;
    return &*it;
  }
  auto it = std::lower_bound(entries_.begin(), entries_.end(), word,
                             [](const TResWordSymb& e, std::string_view key) { return CompareStoredToKey(e.Ident, key) < 0; });
  if (it == entries_.end() || CompareStoredToKey(it->Ident, word) != 0) return nullptr;
  return &*it;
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
