#include "model/base/qorTextSpill.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace qor {

namespace {

// The texts are written in pieces of this size, and read back in windows of
// it: a few hundred system calls for a script of tens of megabytes.
constexpr std::size_t kPiece = std::size_t{256} << 10;

// A text no longer than its place would take more memory set aside.
constexpr std::size_t kWorthSettingAside = sizeof(TTextSpill::TPlace);

std::string TempFolder() {
  const char* dir = std::getenv("TMPDIR");
  return dir && *dir ? dir : "/tmp";
}

// A file without a name in aDir, gone with its last descriptor: where the
// file system cannot make one unnamed, one made under a unique name and
// unlinked at once. -1 when neither can be made.
int OpenUnnamed(const std::string& aDir) {
#ifdef O_TMPFILE
  const int fd = ::open(aDir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
#endif
  std::string name = aDir + "/sorvane-texts-XXXXXX";
  const int named = ::mkostemp(name.data(), O_CLOEXEC);
  if (named >= 0) ::unlink(name.c_str());
  return named;
}

bool WriteAll(int aFd, const char* aData, std::size_t aLength, std::uint64_t aOffset) {
  while (aLength > 0) {
    const ssize_t n = ::pwrite(aFd, aData, aLength, static_cast<off_t>(aOffset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    aData += n;
    aLength -= static_cast<std::size_t>(n);
    aOffset += static_cast<std::uint64_t>(n);
  }
  return true;
}

[[noreturn]] void ReadFailed(int aError) {
  throw std::runtime_error(std::string("Cannot read the statement texts set aside in a temporary file: ") +
                           (aError ? std::strerror(aError) : "the file ends early"));
}

void ReadAll(int aFd, char* aOut, std::size_t aLength, std::uint64_t aOffset) {
  while (aLength > 0) {
    const ssize_t n = ::pread(aFd, aOut, aLength, static_cast<off_t>(aOffset));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ReadFailed(errno);
    if (n == 0) ReadFailed(0);
    aOut += n;
    aLength -= static_cast<std::size_t>(n);
    aOffset += static_cast<std::uint64_t>(n);
  }
}

}  // namespace

TTextSpill::~TTextSpill() {
  if (fFd >= 0) ::close(fFd);
}

bool TTextSpill::Usable() const {
  const std::lock_guard lock(fLock);
  return !fFailed;
}

bool TTextSpill::Open() {
  fFd = OpenUnnamed(TempFolder());
  return fFd >= 0;
}

std::optional<TTextSpill::TPlace> TTextSpill::Keep(std::string_view aText) {
  const std::lock_guard lock(fLock);
  const std::size_t size = aText.size();
  if (fFailed || fHeld < fThreshold || size <= kWorthSettingAside) {
    fHeld += size;
    return std::nullopt;
  }
  if (fFd < 0 && !Open()) {
    // Nothing is said: the texts are safe in memory, as they were before
    // there was a file.
    fFailed = true;
    fHeld += size;
    return std::nullopt;
  }
  if (fPending.size() + size > kPiece) Flush();
  const TPlace place{fEnd, size};
  if (!fFailed && size >= kPiece) {
    // Written past the pending ones, which are none now.
    if (WriteAll(fFd, aText.data(), size, fEnd)) {
      fEnd += size;
      fWritten = fEnd;
      return place;
    }
    fFailed = true;
  }
  if (fFailed) {
    fHeld += size;
    return std::nullopt;
  }
  fPending.append(aText);
  fEnd += size;
  return place;
}

void TTextSpill::Flush() {
  if (fPending.empty() || fFailed) return;
  if (!WriteAll(fFd, fPending.data(), fPending.size(), fWritten)) {
    fFailed = true;
    return;
  }
  fWritten += fPending.size();
  fPending.clear();
}

std::string TTextSpill::Read(TPlace aPlace) const {
  const std::lock_guard lock(fLock);
  std::string text(aPlace.Length, '\0');
  if (aPlace.Length == 0) return text;
  if (aPlace.Offset >= fWritten) {
    // Still pending (for good, where the file failed).
    if (aPlace.Offset + aPlace.Length > fEnd) ReadFailed(0);
    fPending.copy(text.data(), text.size(), aPlace.Offset - fWritten);
    return text;
  }
  ReadAt(aPlace.Offset, text.data(), text.size());
  return text;
}

void TTextSpill::ReadAt(std::uint64_t aOffset, char* aOut, std::size_t aLength) const {
  if (aOffset + aLength > fWritten) ReadFailed(0);
  if (aOffset < fWindowAt || aOffset + aLength > fWindowAt + fWindowSize) {
    if (aLength > kPiece) {
      ReadAll(fFd, aOut, aLength, aOffset);
      return;
    }
    if (!fWindow) fWindow = std::make_unique_for_overwrite<char[]>(kPiece);
    // The window is marked empty until it is read whole.
    fWindowSize = 0;
    const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, fWritten - aOffset));
    ReadAll(fFd, fWindow.get(), size, aOffset);
    fWindowAt = aOffset;
    fWindowSize = size;
  }
  std::memcpy(aOut, fWindow.get() + (aOffset - fWindowAt), aLength);
}

void TTextSpill::Clear() {
  const std::lock_guard lock(fLock);
  if (fFd >= 0 && ::ftruncate(fFd, 0) != 0) {
    // The old bytes stay; they are written over or never read.
  }
  fHeld = 0;
  fEnd = fWritten = 0;
  fPending.clear();
  fWindowAt = 0;
  fWindowSize = 0;
}

}  // namespace qor
