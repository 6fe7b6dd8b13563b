// Reserved-word lookup shared by identifier quoting and the script parsers:
// a case-insensitive index over a static table, and the delimiting helpers.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qorParser.h"  // TResWordSymb, syIdent

namespace qor {

// A word table sorted once for bisection. The looked-up word is upper-cased
// (ASCII) on the fly, so lookups ignore letter case and never allocate. When
// a word occurs twice in the source table, the first entry wins.
class TResWordIndex {
 public:
  explicit TResWordIndex(std::span<const TResWordSymb> table);
  // A keyword list: the words carry no symbol of their own.
  explicit TResWordIndex(std::span<const std::string_view> words);

  const TResWordSymb* Find(std::string_view word) const;
  bool Contains(std::string_view word) const { return Find(word) != nullptr; }
  // The word's symbol, or syIdent when it is no reserved word.
  std::uint8_t Symbol(std::string_view word) const;
  // Number of distinct words.
  std::size_t Size() const { return entries_.size(); }

 private:
  void SortAndDedupe();
  std::vector<TResWordSymb> entries_;
};

// A set of single characters for the identifier tests. Only ASCII members
// are listed, so every byte of a multi-byte UTF-8 character falls outside
// every set: a name holding such a character is delimited.
class TIdentCharSet {
 public:
  // The members one by one; "A-Z" stands for a range.
  constexpr explicit TIdentCharSet(std::string_view spec) {
    for (std::size_t i = 0; i < spec.size(); ++i) {
      if (i + 2 < spec.size() && spec[i + 1] == '-') {
        for (int c = static_cast<unsigned char>(spec[i]); c <= static_cast<unsigned char>(spec[i + 2]); ++c) Add(c);
        i += 2;
      } else {
        Add(static_cast<unsigned char>(spec[i]));
      }
    }
  }
  constexpr bool Contains(char c) const {
    const auto u = static_cast<unsigned char>(c);
    return (bits_[u / 64] >> (u % 64)) & 1u;
  }

 private:
  constexpr void Add(int c) { bits_[c / 64] |= std::uint64_t{1} << (c % 64); }
  std::uint64_t bits_[4]{};
};

// True when the name is not empty, its first character is in first and
// every following one in rest.
bool IdentCharsIn(std::string_view ident, const TIdentCharSet& first, const TIdentCharSet& rest);

// The identifier between the two delimiters, each closing delimiter inside
// it doubled so that the name cannot end the delimited form early.
std::string DelimitIdent(std::string_view ident, char open, char close);

}  // namespace qor
