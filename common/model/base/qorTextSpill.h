// Texts set aside in a temporary file once those held in memory pass a
// threshold: the update script of a schema made anew is about as large as
// its input, and held whole in memory it set the program's peak; so are
// the reports of a side read aside, held until the other side is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace qor {

class TTextSpill {
 public:
  // Below this many bytes of text a list keeps all its texts in memory: a
  // test's or a window's script never touches the disk, the script of a
  // 10 MB schema mostly does.
  static constexpr std::size_t kDefaultThreshold = std::size_t{2} << 20;

  explicit TTextSpill(std::size_t aThreshold = kDefaultThreshold) : fThreshold(aThreshold) {}
  ~TTextSpill();
  TTextSpill(const TTextSpill&) = delete;
  TTextSpill& operator=(const TTextSpill&) = delete;

  std::size_t Threshold() const { return fThreshold; }
  void SetThreshold(std::size_t aBytes) { fThreshold = aBytes; }

  // Takes aText into the file once the texts held in memory passed the
  // threshold, and gives the offset it is read back by (a text lies there
  // after its length); otherwise (below the threshold, or once the file
  // could not be made or written) counts it as held in memory and gives
  // nothing.
  std::optional<std::uint64_t> Keep(std::string_view aText);
  // The text at aAt, which Keep gave. Throws std::runtime_error, naming the
  // file's error, when it cannot be read.
  std::string Read(std::uint64_t aAt) const;
  // Forgets every text: the file starts anew, the count held from zero.
  void Clear();
  // Whether texts still go to the file (false once it failed).
  bool Usable() const;

 private:
  bool Open();
  // Writes the pending texts to the file; on a failure they stay pending
  // for good, and the file takes no more.
  void Flush();
  // Copies aLength bytes at aOffset, pending or written.
  void CopyOut(std::uint64_t aOffset, char* aOut, std::size_t aLength) const;
  void ReadAt(std::uint64_t aOffset, char* aOut, std::size_t aLength) const;

  mutable std::mutex fLock;
  std::size_t fThreshold;
  std::size_t fHeld = 0;  // bytes of text counted as held in memory
  int fFd = -1;
  bool fFailed = false;
  // The file's texts end at fEnd: those from fWritten on are still pending,
  // in fPending.
  std::uint64_t fEnd = 0;
  std::uint64_t fWritten = 0;
  std::string fPending;
  // A piece of the file read ahead, so that texts read in their order cost a
  // read of the file per window rather than one each.
  mutable std::unique_ptr<char[]> fWindow;
  mutable std::uint64_t fWindowAt = 0;
  mutable std::size_t fWindowSize = 0;
};

}  // namespace qor
