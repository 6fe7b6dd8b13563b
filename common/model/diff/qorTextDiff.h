// Line differences of two texts: a 32-bit hash per line and a Myers O(ND)
// difference run over two sequences of hashes, reported as compare records
// in which a run of deleted lines next to a run of added lines pairs up,
// first with first, into changed lines.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace qor {

enum class TChangeKind : std::uint8_t { ckNone, ckAdd, ckDelete, ckModify };

// One row of the aligned texts. oldIndex1 is the 0-based line of the first
// sequence, oldIndex2 that of the second; for an added line oldIndex1 is the
// first-sequence line it comes before, for a deleted line oldIndex2 likewise.
struct TCompareRec {
  TChangeKind Kind = TChangeKind::ckNone;
  int oldIndex1 = 0;
  int oldIndex2 = 0;
  bool operator==(const TCompareRec&) const = default;
};

// The CRC-32 (reflected, polynomial 0xEDB88320) of the low byte of each
// UTF-16 code unit of the UTF-8 line, after removing tabs and spaces
// (aIgnoreWhiteSpace) and lower-casing it (aIgnoreCase). An empty line is 0;
// for characters below U+0100 this is the usual CRC-32 of their Latin-1 bytes.
std::uint32_t HashLine(std::string_view aLine, bool aIgnoreCase = false, bool aIgnoreWhiteSpace = false);
// The key of a line for pairing changed lines: the hash of its first word
// (a name, quoted or not, or a keyword), without regard to case; 0 for a
// line without one.
std::uint32_t LineKey(std::string_view aLine);

class TDiff {
 public:
  // Aligns the two sequences; False when Cancel stopped the run (the records
  // are then empty).
  // With keys (one per line, e.g. the hash of its first word), a deleted and
  // an added line are paired as one changed line only where their keys are
  // equal: a column's line never stands beside another column's.
  bool Execute(std::span<const std::uint32_t> a, std::span<const std::uint32_t> b,
               std::span<const std::uint32_t> aKeysA = {}, std::span<const std::uint32_t> aKeysB = {});
  // Asks a running Execute to stop (from any thread).
  void Cancel() { fCancel.store(true, std::memory_order_relaxed); }
  bool Cancelled() const { return fCancelled; }
  int Count() const { return static_cast<int>(fCompares.size()); }
  const TCompareRec& Compares(int i) const { return fCompares[static_cast<std::size_t>(i)]; }
  const std::vector<TCompareRec>& Records() const { return fCompares; }
  void Clear() {
    fCompares.clear();
    fCancelled = false;
  }

 private:
  std::vector<TCompareRec> fCompares;
  std::atomic<bool> fCancel{false};
  bool fCancelled = false;
};

}  // namespace qor
