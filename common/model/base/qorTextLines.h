// The lines of a text read in place, and several texts packed into one
// block of the heap: the update script of a large schema holds hundreds of
// thousands of statements, and a string per line and per name took more
// memory than the script's text itself.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

// A text of Count() lines joined by CR LF, read line by line without copies.
// Zero lines and one empty line are told apart by the count.
class TTextLines {
 public:
  TTextLines() = default;
  TTextLines(std::string_view aWhole, std::uint32_t aCount) : fWhole(aWhole), fCount(aCount) {}

  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    using pointer = const std::string_view*;
    using reference = std::string_view;

    const_iterator() = default;
    const_iterator(std::string_view aRest, std::uint32_t aLeft) : fRest(aRest), fLeft(aLeft) { Take(); }
    std::string_view operator*() const { return fLine; }
    const std::string_view* operator->() const { return &fLine; }
    const_iterator& operator++() {
      --fLeft;
      Take();
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++*this;
      return before;
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.fLeft == b.fLeft; }

   private:
    // The line the iterator stands on is cut from the rest of the text.
    void Take() {
      if (fLeft == 0) {
        fLine = {};
        return;
      }
      const std::size_t end = fLeft == 1 ? std::string_view::npos : fRest.find("\r\n");
      fLine = fRest.substr(0, end);
      fRest = end == std::string_view::npos ? std::string_view{} : fRest.substr(end + 2);
    }
    std::string_view fRest;
    std::string_view fLine;
    std::uint32_t fLeft = 0;
  };
  using iterator = const_iterator;

  const_iterator begin() const { return {fWhole, fCount}; }
  const_iterator end() const { return {{}, 0}; }
  std::size_t size() const { return fCount; }
  bool empty() const { return fCount == 0; }
  std::string_view front() const { return *begin(); }
  std::string_view back() const;
  // Line aIndex, found by a pass over the lines before it.
  std::string_view operator[](std::size_t aIndex) const;
  // The lines joined by CR LF, as stored.
  std::string_view Whole() const { return fWhole; }
  std::string Joined(std::string_view aSep) const;
  std::vector<std::string> ToVector() const;

  friend bool operator==(const TTextLines& a, const std::vector<std::string>& b);

 private:
  std::string_view fWhole;
  std::uint32_t fCount = 0;
};

inline std::string JoinLines(const TTextLines& aLines, std::string_view aSep = "\r\n") { return aLines.Joined(aSep); }

// The number of lines of aText as SplitCrLfLines cuts it, and the text the
// lines join back to (without a CR LF at its end).
std::uint32_t CrLfLineCount(std::string_view aText);
std::string_view WithoutClosingCrLf(std::string_view aText);

// N texts in one block of the heap, each behind its length; an empty pack
// holds no block. Setting one text builds the block again.
template <std::size_t N>
class TPackedTexts {
 public:
  std::string_view Get(std::size_t aIndex) const {
    if (!fBlock) return {};
    std::uint32_t lengths[N];
    std::memcpy(lengths, fBlock.get(), sizeof lengths);
    std::size_t at = sizeof lengths;
    for (std::size_t i = 0; i < aIndex; ++i) at += lengths[i];
    return {fBlock.get() + at, lengths[aIndex]};
  }
  void Set(std::size_t aIndex, std::string_view aText) {
    std::array<std::string_view, N> texts;
    for (std::size_t i = 0; i < N; ++i) texts[i] = i == aIndex ? aText : Get(i);
    SetAll(texts);
  }
  void SetAll(const std::array<std::string_view, N>& aTexts) {
    std::size_t total = 0;
    for (const std::string_view t : aTexts) total += t.size();
    if (total == 0) {
      fBlock.reset();
      return;
    }
    std::uint32_t lengths[N];
    for (std::size_t i = 0; i < N; ++i) lengths[i] = static_cast<std::uint32_t>(aTexts[i].size());
    auto block = std::make_unique_for_overwrite<char[]>(sizeof lengths + total);
    std::memcpy(block.get(), lengths, sizeof lengths);
    char* at = block.get() + sizeof lengths;
    for (const std::string_view t : aTexts) {
      if (!t.empty()) std::memcpy(at, t.data(), t.size());
      at += t.size();
    }
    fBlock = std::move(block);  // after the copies: a text may lie in the old block
  }

 private:
  std::unique_ptr<char[]> fBlock;
};

}  // namespace qor
