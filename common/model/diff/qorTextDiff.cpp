/*
 * Aligns two texts line by line, working on numbers instead of the text: HashLine reduces a line
 * to a hash, LineKey its first word. TDiff::Execute sets aside the lines whose hash is missing on
 * the other side, lets TMyersRun mark deletions and additions among the rest, and then walks both
 * sides in step to write the records. Equal hashes count as equal lines, so both texts must be
 * hashed with the same options. The cancel flag is the one piece of state meant to be touched by
 * another thread during a run.
 */
#include "model/diff/qorTextDiff.h"

#include <algorithm>
#include <array>
#include <unordered_set>

namespace qor {

namespace {

// Entry i is i after eight shift-and-xor steps, which lets HashLine take a whole byte at once.
// Entry 128 shifts down to 1 in seven steps and the eighth gives 0xEDB88320.
constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  return table;
}
constexpr std::array<std::uint32_t, 256> kTextDiffCrc = MakeCrcTable();

// The lower case of a code point as the window's users read text: Latin,
// Latin-1, Greek and Cyrillic capitals; others stay.
char32_t TextDiffLower(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  // U+00D7 is the multiplication sign and U+03A2 is unassigned, so both stay out of the ranges.
  if ((c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3AB && c != 0x3A2) ||
      (c >= 0x410 && c <= 0x42F))
    return c + 32;
  if (c >= 0x400 && c <= 0x40F) return c + 80;
  // U+0130 and U+0138 are even and would otherwise move to a neighbour that is not their small
  // letter.
  if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) {
    // Latin Extended-A pairs capitals and small letters on even and odd
    // code points, shifted by one between U+0139 and U+0148 and after U+0178.
    const bool shifted = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    // Must come before the parity test: U+0178 is even and would become U+0179, but its small
    // letter lies in Latin-1.
    if (c == 0x178) return 0xFF;
    if (shifted ? (c % 2 == 1) : (c % 2 == 0)) return c + 1;
  }
  return c;
}

// The next code point of aText at aPos (a bad byte stands for itself).
char32_t TextDiffNext(std::string_view aText, std::size_t& aPos) {
  const auto b0 = static_cast<unsigned char>(aText[aPos++]);
  if (b0 < 0x80) return b0;
  int more = b0 >= 0xF0 ? 3 : b0 >= 0xE0 ? 2 : b0 >= 0xC0 ? 1 : 0;
  // A stray continuation byte, or a sequence cut off by the end of the text, comes back as its
  // single byte.
  if (more == 0 || aPos + static_cast<std::size_t>(more) > aText.size()) return b0;
  // Keeps the payload bits of the lead byte. For C3 A9, C3 & 1F is 3, and (3 << 6) | 29 gives E9.
  char32_t c = b0 & (0x3F >> more);
  for (int i = 0; i < more; ++i) {
    const auto b = static_cast<unsigned char>(aText[aPos + static_cast<std::size_t>(i)]);
    // aPos has moved past the lead byte alone, so after a bad sequence reading resumes at the very
    // next byte.
    if ((b & 0xC0) != 0x80) return b0;
    c = (c << 6) | (b & 0x3F);
  }
  aPos += static_cast<std::size_t>(more);
  return c;
}

// The middle-snake recursion of the linear-space variant, over the lines
// that have a match on the other side.
class TMyersRun {
 public:
  // The flag vectors must be as long as a and b and start at zero, as the run sets marks but
  // clears none.
  TMyersRun(std::span<const std::uint32_t> a, std::span<const std::uint32_t> b, std::vector<char>& aDelA,
            std::vector<char>& aAddB, const std::atomic<bool>& aCancel)
      : fA(a), fB(b), fDelA(aDelA), fAddB(aAddB), fCancel(aCancel) {}

  bool Run() {
    Seq(0, static_cast<int>(fA.size()), 0, static_cast<int>(fB.size()));
    return !fStopped;
  }

 private:
  void Seq(int x0, int x1, int y0, int y1) {
    while (true) {
      if (fStopped) return;
      while (x0 < x1 && y0 < y1 && fA[x0] == fB[y0]) ++x0, ++y0;
      while (x0 < x1 && y0 < y1 && fA[x1 - 1] == fB[y1 - 1]) --x1, --y1;
      if (x0 == x1) {
        for (int y = y0; y < y1; ++y) fAddB[y] = 1;
        return;
      }
      // With 1 2 3 against 1 3, trimming the equal ends leaves 2 against nothing, and 2 is marked
      // deleted.
      if (y0 == y1) {
        for (int x = x0; x < x1; ++x) fDelA[x] = 1;
        return;
      }
      int sx = 0, sy = 0;
      // False means no meeting point or a cancel. Marking the whole box is a valid alignment in
      // the first case; in the second, Run reports the stop and Execute drops the marks.
      if (!Bisect(x0, x1, y0, y1, sx, sy)) {
        for (int x = x0; x < x1; ++x) fDelA[x] = 1;
        for (int y = y0; y < y1; ++y) fAddB[y] = 1;
        return;
      }
      // The smaller half by recursion, the other by the loop: the depth
      // stays logarithmic.
      if ((sx - x0) + (sy - y0) < (x1 - sx) + (y1 - sy)) {
        Seq(x0, sx, y0, sy);
        x0 = sx, y0 = sy;
      } else {
        Seq(sx, x1, sy, y1);
        x1 = sx, y1 = sy;
      }
    }
  }

  // Finds a point on an optimal path near its middle (sx, sy absolute).
  bool Bisect(int x0, int x1, int y0, int y1, int& sx, int& sy) {
    const int n = x1 - x0, m = y1 - y0;
    // The two fronts share at most n + m edits, so each needs half of them, rounded up: 3 against
    // 2 lines gives 3 rounds.
    const int maxD = (n + m + 1) / 2;
    const int off = maxD, len = 2 * maxD + 2;
    fV1.assign(static_cast<std::size_t>(len), -1);
    fV2.assign(static_cast<std::size_t>(len), -1);
    // Round 0 reads diagonal 1 as its upper neighbour, so this seed starts the front at x = 0. The
    // -1 elsewhere means not reached.
    fV1[static_cast<std::size_t>(off + 1)] = 0;
    fV2[static_cast<std::size_t>(off + 1)] = 0;
    const int delta = n - m;
    // The length of an edit path has the parity of n - m: when odd, the fronts meet in the forward
    // pass, otherwise in the backward one.
    const bool front = (delta % 2) != 0;
    int k1start = 0, k1end = 0, k2start = 0, k2end = 0;
    const std::uint32_t* a = fA.data() + x0;
    const std::uint32_t* b = fB.data() + y0;
    for (int d = 0; d < maxD; ++d) {
      if ((d & 63) == 63 && fCancel.load(std::memory_order_relaxed)) {
        fStopped = true;
        return false;
      }
      for (int k1 = -d + k1start; k1 <= d - k1end; k1 += 2) {
        const int k1o = off + k1;
        // Takes the neighbour that reached further: from k1 + 1 a line of b is added, from k1 - 1
        // a line of a is deleted. The outermost diagonals have one neighbour to come from.
        int x = (k1 == -d || (k1 != d && fV1[k1o - 1] < fV1[k1o + 1])) ? fV1[k1o + 1] : fV1[k1o - 1] + 1;
        int y = x - k1;
        while (x < n && y < m && a[x] == b[y]) ++x, ++y;
        fV1[k1o] = x;
        // A diagonal that has left the box is skipped in later rounds by narrowing the range of
        // k1.
        if (x > n) {
          k1end += 2;
        } else if (y > m) {
          k1start += 2;
        } else if (front) {
          // The same diagonal counted from the far end. fV2 holds distances from that end, so the
          // fronts have met once x reaches n - fV2.
          const int k2o = off + delta - k1;
          if (k2o >= 0 && k2o < len && fV2[k2o] != -1 && x >= n - fV2[k2o]) {
            sx = x0 + x, sy = y0 + y;
            return true;
          }
        }
      }
      for (int k2 = -d + k2start; k2 <= d - k2end; k2 += 2) {
        const int k2o = off + k2;
        int x = (k2 == -d || (k2 != d && fV2[k2o - 1] < fV2[k2o + 1])) ? fV2[k2o + 1] : fV2[k2o - 1] + 1;
        int y = x - k2;
        while (x < n && y < m && a[n - x - 1] == b[m - y - 1]) ++x, ++y;
        fV2[k2o] = x;
        if (x > n) {
          k2end += 2;
        } else if (y > m) {
          k2start += 2;
        } else if (!front) {
          const int k1o = off + delta - k2;
          if (k1o >= 0 && k1o < len && fV1[k1o] != -1) {
            const int fx = fV1[k1o];
            const int fy = off + fx - k1o;
            if (fx >= n - x) {
              sx = x0 + fx, sy = y0 + fy;
              return true;
            }
          }
        }
      }
    }
    return false;
  }

  std::span<const std::uint32_t> fA, fB;
  std::vector<char>& fDelA;
  std::vector<char>& fAddB;
  const std::atomic<bool>& fCancel;
  // Shared by all levels of the recursion: Bisect refills them on each call, and its result leaves
  // through sx and sy before Seq recurses.
  std::vector<int> fV1, fV2;
  bool fStopped = false;
};

}  // namespace

std::uint32_t HashLine(std::string_view aLine, bool aIgnoreCase, bool aIgnoreWhiteSpace) {
  std::uint32_t crc = 0xFFFFFFFFu;
  bool any = false;
  auto step = [&](unsigned char aByte) {
    crc = kTextDiffCrc[(crc ^ aByte) & 0xFF] ^ (crc >> 8);
    any = true;
  };
  for (std::size_t i = 0; i < aLine.size();) {
    char32_t c = TextDiffNext(aLine, i);
    if (aIgnoreWhiteSpace && (c == '\t' || c == ' ')) continue;
    if (aIgnoreCase) c = TextDiffLower(c);
    if (c >= 0x10000) {
      // Two UTF-16 code units: the low bytes of the surrogates.
      const char32_t v = c - 0x10000;
      // U+1F600 is the pair D83D DE00, so the bytes 3D and 00 are hashed.
      step(static_cast<unsigned char>((0xD800 + (v >> 10)) & 0xFF));
      step(static_cast<unsigned char>((0xDC00 + (v & 0x3FF)) & 0xFF));
    } else {
      step(static_cast<unsigned char>(c & 0xFF));
    }
  }
  return any ? ~crc : 0;
}

std::uint32_t LineKey(std::string_view aLine) {
  std::size_t i = 0;
  while (i < aLine.size() && (aLine[i] == ' ' || aLine[i] == '\t' || aLine[i] == ',')) ++i;
  std::size_t end = i;
  if (end < aLine.size() && (aLine[end] == '"' || aLine[end] == '`' || aLine[end] == '[')) {
    // The quotes are hashed with the name, so "ID" and ID have different keys. An unclosed quote
    // takes the rest of the line.
    const char close = aLine[end] == '[' ? ']' : aLine[end];
    end = aLine.find(close, end + 1);
    end = end == std::string_view::npos ? aLine.size() : end + 1;
  } else {
    while (end < aLine.size() && aLine[end] != ' ' && aLine[end] != '\t' && aLine[end] != '(' && aLine[end] != ',' &&
           aLine[end] != ';')
      ++end;
  }
  return HashLine(aLine.substr(i, end - i), true);
}

bool TDiff::Execute(std::span<const std::uint32_t> a, std::span<const std::uint32_t> b,
                    std::span<const std::uint32_t> aKeysA, std::span<const std::uint32_t> aKeysB) {
  Clear();
  // Clears a request left from an earlier run; a Cancel made before this point does not stop the
  // new one.
  fCancel.store(false, std::memory_order_relaxed);
  // A line without any equal line on the other side is changed whatever the
  // alignment: leaving such lines out first keeps two unlike texts linear.
  std::unordered_set<std::uint32_t> inA(a.begin(), a.end()), inB(b.begin(), b.end());
  std::vector<char> delA(a.size(), 0), addB(b.size(), 0);
  std::vector<std::uint32_t> ka, kb;
  // Positions in the reduced sequences mapped back to the lines of a and b, needed to carry the
  // marks over after the run.
  std::vector<int> mapA, mapB;
  ka.reserve(a.size());
  kb.reserve(b.size());
  for (std::size_t i = 0; i < a.size(); ++i)
    if (inB.contains(a[i])) {
      ka.push_back(a[i]);
      mapA.push_back(static_cast<int>(i));
    } else {
      delA[i] = 1;
    }
  for (std::size_t j = 0; j < b.size(); ++j)
    if (inA.contains(b[j])) {
      kb.push_back(b[j]);
      mapB.push_back(static_cast<int>(j));
    } else {
      addB[j] = 1;
    }
  std::vector<char> kdel(ka.size(), 0), kadd(kb.size(), 0);
  if (!TMyersRun(ka, kb, kdel, kadd, fCancel).Run()) {
    fCancelled = true;
    return false;
  }
  for (std::size_t i = 0; i < ka.size(); ++i)
    if (kdel[i]) delA[static_cast<std::size_t>(mapA[i])] = 1;
  for (std::size_t j = 0; j < kb.size(); ++j)
    if (kadd[j]) addB[static_cast<std::size_t>(mapB[j])] = 1;

  const int na = static_cast<int>(a.size()), nb = static_cast<int>(b.size());
  // Keys that do not number one per line on both sides are ignored, and changed lines then pair by
  // position.
  const bool keyed = aKeysA.size() == a.size() && aKeysB.size() == b.size() && !(a.empty() && b.empty());
  fCompares.reserve(static_cast<std::size_t>(std::max(na, nb)));
  int i = 0, j = 0;
  while (i < na || j < nb) {
    // Unmarked lines match in order, so two of them at the front of both sides are a pair.
    if (i < na && j < nb && !delA[i] && !addB[j]) {
      fCompares.push_back({TChangeKind::ckNone, i++, j++});
      continue;
    }
    int di = i, aj = j;
    while (di < na && delA[di]) ++di;
    while (aj < nb && addB[aj]) ++aj;
    const bool moved = di > i || aj > j;
    if (keyed) {
      // Within the run, a deleted line pairs with the next added line of its
      // key (looked for a short way ahead); the lines passed are added or
      // deleted on their own.
      constexpr int kLookAhead = 64;
      while (i < di || j < aj) {
        if (i < di && j < aj && aKeysA[static_cast<std::size_t>(i)] == aKeysB[static_cast<std::size_t>(j)]) {
          fCompares.push_back({TChangeKind::ckModify, i++, j++});
          continue;
        }
        // With X deleted and Y, X added, the search finds X one line ahead: Y is written as added,
        // then X pairs with X. Without a find, the deleted line goes out alone and the added ones
        // wait for the next.
        int k = -1;
        if (i < di)
          for (int t = j + 1; t < aj && t <= j + kLookAhead; ++t)
            if (aKeysA[static_cast<std::size_t>(i)] == aKeysB[static_cast<std::size_t>(t)]) {
              k = t;
              break;
            }
        if (k >= 0) {
          while (j < k) fCompares.push_back({TChangeKind::ckAdd, i, j++});
        } else if (i < di) {
          fCompares.push_back({TChangeKind::ckDelete, i++, j});
        } else {
          fCompares.push_back({TChangeKind::ckAdd, i, j++});
        }
      }
    } else {
      // Three deleted and two added lines give two changed lines and one deleted.
      const int pairs = std::min(di - i, aj - j);
      for (int p = 0; p < pairs; ++p) fCompares.push_back({TChangeKind::ckModify, i++, j++});
      while (i < di) fCompares.push_back({TChangeKind::ckDelete, i++, j});
      while (j < aj) fCompares.push_back({TChangeKind::ckAdd, i, j++});
    }
    // An exhausted side leaves only changes on the other: never reached by
    // a consistent run, but the walk must end.
    if (!moved) {
      if (i < na) fCompares.push_back({TChangeKind::ckDelete, i++, j});
      else fCompares.push_back({TChangeKind::ckAdd, i, j++});
    }
  }
  return true;
}

}  // namespace qor
